/*
 * Builds the Oracle report module's placeholder session and parameter package, then binds them to
 * the caller's session and schema. CreateFormComponents makes MainSession, which never connects,
 * and PARAM_PACK on it. Construct assigns Session and Shema around the base construction and then
 * pushes them into the owned components. A connection attempt on MainSession is reported through
 * BeforeConnect.
 */
#include "FormReposit/uEXLOraBaseForm.h"

#include "ComUnits/uOraFunctions.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"

RTL_DEFINE_CLASS(TEXLOraBaseReportDM, TEXLBaseReportDM)

TEXLOraBaseReportDM::TEXLOraBaseReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema)
    : TEXLBaseReportDM(owner), givenSession_(session), givenSchema_(schema) {}

TEXLOraBaseReportDM::~TEXLOraBaseReportDM() = default;

void TEXLOraBaseReportDM::CreateFormComponents() {
    TEXLBaseReportDM::CreateFormComponents();
    // The create handlers run inside construction, before AfterCreate.
    SetOldCreateOrder(true);
    MainSession = vcl::Create<ora::TOraSession>(this);
    MainSession->SetName("MainSession");
    MainSession->SetNeverConnect(true);
    MainSession->SetConnectPrompt(false);
    PARAM_PACK = vcl::Create<ora::TOraPackage>(this);
    PARAM_PACK->SetName("PARAM_PACK");
    PARAM_PACK->SetSession(MainSession);
    PARAM_PACK->SetPackageName("xxx.PARAM_PACK");
}

void TEXLOraBaseReportDM::Construct() {
    Session = givenSession_;
    Shema = givenSchema_;
    TEXLBaseReportDM::Construct();
    // Both are assigned again after the base construction, so the binding below uses the given
    // session and schema.
    Session = givenSession_;
    SetSessionOfComponents(this, Session);
    Shema = givenSchema_;
    fSetShema(this, Shema);
    MainSession->BeforeConnect = vcl::TNotifyEvent(this, &TEXLOraBaseReportDM::MainSessionBeforeConnect);
}

void TEXLOraBaseReportDM::MainSessionBeforeConnect(rtl::TObject*) {
    ShowKindMsg("TEXLOraBaseReportDM.OnBeforeConnect:" + Name() + ": Unplanned connection", 2);
}
