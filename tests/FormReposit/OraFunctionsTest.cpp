// The schema and session binding of components, the plug-in's service identity, and the
// data module base on a demo database.
#include "OraUnitsSupport.h"

#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uOraFunctions.h"
#include "FormReposit/uBaseDM.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "rtl/Files.h"
#include "rtl/Module.h"

#include <dlfcn.h>

// The exported service list is a null-terminated array of C strings whose first entry is
// kServiceId. GetServiceGUID reads that first entry. Both the string and the array are static, so
// the returned pointers outlive the call.
extern "C" __attribute__((visibility("default"))) char** GetServiceList() {
    static std::string id = oraunits::kServiceId;
    static char* list[] = {id.data(), nullptr};
    return list;
}

namespace {

using namespace oratest;
using namespace servertest;
using namespace oraunits;

// fSetShemaName replaces everything before the first dot with the schema and keeps the rest,
// including later dots. An empty prefix (".PACK") works too, while a name without any dot raises
// an exception naming it.
TEST(OraFunctions, SchemaNamesKeepEverythingFromTheFirstDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"XXX.TEMP_SELECT_PACK", "S1.TEMP_SELECT_PACK"},
        {"ruv_for53xx.TEMP_SELECT_PACK.RCHECK_ALL", "S1.TEMP_SELECT_PACK.RCHECK_ALL"},
        {".PACK", "S1.PACK"}};
    for (const auto& [from, to] : cases) {
        std::string name = from;
        fSetShemaName(name, "S1");
        EXPECT_EQ(name, to);
    }
    std::string bare = "PACK";
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { fSetShemaName(bare, "S1"); }),
              "uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PACK\"");
}

// Queries from Q are owned by the form and get no session, so binding the session is left to the
// code under test.
struct Binding : ::testing::Test {
    vcl::TScriptedUI ui;
    TOwner o;
    ora::TOraSession* s = Session(o.c);
    vcl::TComponent* form = vcl::Create<vcl::TComponent>(o.c);

    ora::TOraQuery* Q(const std::string& name, const std::string& text) {
        auto* q = vcl::Create<ora::TOraQuery>(form);
        q->SetName(name);
        q->SetSQLText(text);
        return q;
    }
};

// Each kind is bound differently. Queries get their "shema" macro unless Tag is 1, packages and
// stored procedures have their name prefix replaced, and a renamed procedure is prepared. A query
// without the macro only shows a box, and the walk goes on.
TEST_F(Binding, EachComponentKindTakesTheSchemaItsOwnWay) {
    auto* q = Q("Q1", "SELECT * FROM &shema.V_RUV_CLIENT");
    q->MacroByName("shema").SetValue("XXX");
    auto* pinned = Q("Q2", "SELECT * FROM &shema.V_RUV_CLIENT");
    pinned->MacroByName("shema").SetValue("FIXED");
    // Tag 1 pins the query to the schema it already has.
    pinned->SetTag(1);
    Q("Q3", "SELECT 1 FROM DUAL");  // no Shema macro: shown, the others go on
    auto* pkg = vcl::Create<ora::TOraPackage>(form);
    pkg->SetName("Pkg");
    pkg->SetPackageName("xx.PARAM_PACK.SUB");
    auto* sp = vcl::Create<ora::TOraStoredProc>(form);
    sp->SetName("SP_Ins");
    sp->SetSession(s);
    sp->SetStoredProcName("XXX.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT");
    sp->Params().CreateParam(ora::TOraDataType::String, "PNAME_QUERY", ora::TParamType::ptInput).SetAsString("Q1");
    auto* same = vcl::Create<ora::TOraStoredProc>(form);
    same->SetName("SP_Same");
    same->SetStoredProcName("RUV.GET_USER");
    // Sessions are bound before the schema is set, so that each renamed procedure can be prepared
    // on the server.
    SetSessionOfComponents(form, s);
    EXPECT_EQ(q->Session(), s);
    EXPECT_EQ(pkg->Session(), s);
    fSetShema(form, "RUV");
    EXPECT_EQ(q->FinalSQL(), "SELECT * FROM RUV.V_RUV_CLIENT\r\n");
    EXPECT_EQ(pinned->FinalSQL(), "SELECT * FROM FIXED.V_RUV_CLIENT\r\n");
    EXPECT_EQ(pkg->PackageName(), "RUV.PARAM_PACK.SUB");
    EXPECT_EQ(sp->StoredProcName(), "RUV.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT");
    EXPECT_TRUE(sp->Prepared());
    // Preparing reads the procedure's parameters from the server (three here), and the value given
    // to PNAME_QUERY beforehand survives.
    EXPECT_EQ(sp->Params().Count(), 3);
    EXPECT_EQ(sp->ParamByName("PNAME_QUERY").AsString(), "Q1");
    // A procedure whose prefix already matches is left alone and not prepared.
    EXPECT_FALSE(same->Prepared());  // it already had the schema
    ASSERT_EQ(ui.Boxes().size(), 1u);
    // The one box comes from Q3; every other component bound without a message.
    EXPECT_EQ(ui.LastBox().Text, "Component: Q3:\r\nQ3: Macro 'Shema' not found");
    q->Open();
    EXPECT_FALSE(q->IsEmpty());
}

// An empty schema only shows a box and returns. With RUV, the missing procedure is shown under
// "Conversion  of parameters" and the walk continues, but the package name without a dot raises
// with the component name in front and stops the walk.
TEST_F(Binding, FailuresAreShownOrStopTheWalkAsTheKindSays) {
    auto* sp = vcl::Create<ora::TOraStoredProc>(form);
    sp->SetName("SP_Missing");
    sp->SetSession(s);
    sp->SetStoredProcName("XXX.NO_SUCH_PACK.PROC");
    auto* pkg = vcl::Create<ora::TOraPackage>(form);
    pkg->SetName("PkgNoDot");
    pkg->SetPackageName("PARAM_PACK");
    auto* after = Q("After", "SELECT * FROM &shema.T");
    after->MacroByName("shema").SetValue("XXX");
    fSetShema(form, "");
    EXPECT_EQ(ui.LastBox().Text, "uOraFunctions.fSetShema: \r\nSchema is not define");
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { fSetShema(form, "RUV"); }),
              "PkgNoDot: uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PARAM_PACK\"");
    EXPECT_EQ(ui.LastBox().Caption, "Conversion  of parameters");
    EXPECT_EQ(ui.LastBox().Text, "SP_Missing: RUV.NO_SUCH_PACK.PROC: the server procedure RUV.NO_SUCH_PACK.PROC does not exist");
    // The walk stopped at PkgNoDot, so the query made after it keeps XXX.
    EXPECT_EQ(after->MacroByName("shema").Value(), "XXX");  // not reached
}

// This test program plays the plug-in, so GetServiceGUID finds kServiceId through the
// GetServiceList above. Two helper libraries check the same lookup from inside a module: one
// exports a list and one does not.
TEST(ServiceIdentity, IsTheFirstEntryOfTheModulesOwnServiceList) {
    EXPECT_EQ(GetServiceGUID(), kServiceId);  // this program plays the plug-in
    EXPECT_EQ(GetModulePath(), rtl::HostExeFolder() + "FormReposit_ora_tests");
    const std::string folder = rtl::HostExeFolder();
    // RTLD_NOW resolves every symbol at load, and dlerror explains which library failed to open.
    void* with = dlopen((folder + "service_module_with.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* without = dlopen((folder + "service_module_without.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(with && without) << dlerror();
    using Fn = const char* (*)();
    EXPECT_EQ(std::string(reinterpret_cast<Fn>(dlsym(with, "TestServiceGUID"))()), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(std::string(reinterpret_cast<Fn>(dlsym(with, "TestModulePath"))()), folder + "service_module_with.so");
    // The library without a list returns the error text as its result, and that text names the
    // failing call and the source unit.
    const std::string failed = reinterpret_cast<Fn>(dlsym(without, "TestServiceGUID"))();
    EXPECT_NE(failed.find("GetServiceGUID: @GetServiceList = nil!!!"), std::string::npos) << failed;
    EXPECT_NE(failed.find("COMUNITS/uComFuncOfServices"), std::string::npos) << failed;
    dlclose(with);
    dlclose(without);
}

// A module with OldCreateOrder: its OnCreate runs before the session is set.
class TProbeDM : public TBaseDM {
public:
    // Setting OldCreateOrder makes OnCreate run before the base binds the session. OnCreate
    // records whatever Session is at that moment.
    TProbeDM(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema) : TBaseDM(owner, s, schema) {
        SetOldCreateOrder(true);
        OnCreate = vcl::TNotifyEvent::FromFunction([this](rtl::TObject*) { sessionInOnCreate = Session; });
    }
    // AfterCreate runs after binding, so it sees both the session and the schema.
    void AfterCreate() override { sessionInAfterCreate = Session, schemaInAfterCreate = Shema; }
    // This starts as a non-null value, so a null afterwards proves that OnCreate ran and saw no
    // session yet.
    ora::TOraSession* sessionInOnCreate = reinterpret_cast<ora::TOraSession*>(1);
    ora::TOraSession* sessionInAfterCreate = nullptr;
    std::string schemaInAfterCreate;
};

TEST(BaseDM, BindsItsComponentsThenRunsAfterCreate) {
    vcl::TScriptedUI ui;
    TOwner o;
    auto* s = Session(o.c);
    auto* dm = vcl::Create<TProbeDM>(o.c, s, "RUV");
    EXPECT_EQ(dm->sessionInOnCreate, nullptr);
    EXPECT_EQ(dm->sessionInAfterCreate, s);
    EXPECT_EQ(dm->schemaInAfterCreate, "RUV");
    // The base module binds its own sample query: its session is set and its schema macro becomes
    // RUV.
    EXPECT_EQ(dm->OraQuery1->Session(), s);
    EXPECT_NE(dm->OraQuery1->FinalSQL().find("FROM RUV.V_CLIENTTRN"), std::string::npos);
    ASSERT_TRUE(dm->ScrollList);
    // The sample query needs its four parameters set before it will open.
    dm->OraQuery1->ParamByName("PDt1").SetAsDateTime(rtl::EncodeDate(2025, 1, 1));
    dm->OraQuery1->ParamByName("PDt2").SetAsDateTime(rtl::EncodeDate(2025, 12, 31));
    dm->OraQuery1->ParamByName("PWHO").SetAsInteger(0);
    dm->OraQuery1->ParamByName("PID_CLIENT").SetAsInteger(1);
    dm->OraQuery1->Open();  // the sample query runs as it stands
    // With Silent set, ShowMsg shows no box.
    dm->Silent = true;
    dm->ShowMsg("quiet", "caption", 2);
    EXPECT_TRUE(ui.Boxes().empty());
    // Without a schema the components keep their placeholder, and say so when opened.
    auto* bare = vcl::Create<TBaseDM>(o.c, s, "");
    // An empty schema only shows this box, so the query keeps XXX, and opening it fails on the
    // server.
    EXPECT_EQ(ui.LastBox().Text, "uOraFunctions.fSetShema: \r\nSchema is not define");
    EXPECT_NE(ErrorOf([&] { bare->OraQuery1->Open(); }).find("the unknown schema XXX"), std::string::npos);
}

}  // namespace
