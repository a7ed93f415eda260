/*
 * Builds the module's placeholder session and its client-transactions query. Construct then binds
 * every owned component to the session and schema given to the constructor, makes the component
 * registry and calls AfterCreate. Destruction runs BeforeDestroy before the platform's own
 * teardown. ShowMsg reports to the operator unless Silent is set.
 */
#include "FormReposit/uBaseDM.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uOraFunctions.h"

RTL_DEFINE_CLASS(TBaseDM, vcl::TDataModule)

TBaseDM::TBaseDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema)
    : vcl::TDataModule(owner), givenSession_(session), givenSchema_(schema) {}

// The registry is released before the inherited destructor frees the components it refers to.
TBaseDM::~TBaseDM() { ScrollList.reset(); }

void TBaseDM::CreateFormComponents() {
    vcl::TDataModule::CreateFormComponents();
    // A placeholder the data sets are made on; they are pointed at the console's session
    // right after, so it never connects.
    MainSession = vcl::Create<ora::TOraSession>(this);
    MainSession->SetName("MainSession");
    MainSession->SetNeverConnect(true);
    MainSession->SetConnectPrompt(false);
    OraQuery1 = vcl::Create<ora::TOraQuery>(this);
    OraQuery1->SetName("OraQuery1");
    OraQuery1->SetSession(MainSession);
    OraQuery1->SetSQLText(
        "SELECT ID_CLIENT, WHO, DATEOF, ID_CAUSE, ID_OPERATION, ID_PAYMENT, USLNAME, SUMPRICE_R, TERMINAL\n"
        "FROM &shema.V_CLIENTTRN\n"
        "WHERE DATEOF between :PDt1 and :PDt2\n"
        "AND WHO = :PWHO\n"
        "AND ID_CLIENT = :PID_CLIENT\n"
        "&ORDER &FIELD");
    // The macros fill the &shema, &ORDER and &FIELD slots of the statement, so by default it ends
    // in ORDER BY ID_CLIENT.
    OraQuery1->MacroByName("shema").SetValue("XXX");
    OraQuery1->MacroByName("ORDER").SetValue("ORDER BY");
    OraQuery1->MacroByName("FIELD").SetValue("ID_CLIENT");
    // The period binds as dates, and the two identifiers as floating-point numbers.
    OraQuery1->ParamByName("PDt1").SetDataType(ora::TOraDataType::Date);
    OraQuery1->ParamByName("PDt2").SetDataType(ora::TOraDataType::Date);
    OraQuery1->ParamByName("PWHO").SetDataType(ora::TOraDataType::Float);
    OraQuery1->ParamByName("PID_CLIENT").SetDataType(ora::TOraDataType::Float);
}

void TBaseDM::Construct() {
    vcl::TDataModule::Construct();
    Silent = false;
    // The session is set before the schema, and both come before the registry and AfterCreate, so
    // AfterCreate overrides see bound components.
    SetSession(givenSession_);
    SetShema(givenSchema_);
    ScrollList = std::make_unique<TScrollComponentList>(this);
    AfterCreate();
}

void TBaseDM::BeforeDestruction() {
    // The hook runs while the components still exist.
    BeforeDestroy();
    vcl::TDataModule::BeforeDestruction();
}

void TBaseDM::SetShema(const std::string& schema) {
    // The schema is stored and also applied to every owned component.
    Shema = schema;
    fSetShema(this, schema);
}

void TBaseDM::SetSession(ora::TOraSession* session) {
    Session = session;
    SetSessionOfComponents(this, session);
}

void TBaseDM::SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) {
    PeriodBegin = begin;
    PeriodEnd = end;
}

void TBaseDM::ShowMsg(const std::string& text, const std::string& caption, int kind) {
    // Silent suppresses every message; a failure to show one is swallowed.
    if (Silent) return;
    try {
        ShowBoxActive(text, caption, kind);
    } catch (...) {
        // A message that cannot be shown is not worth a failure of the caller.
    }
}
