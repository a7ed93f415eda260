// Server procedures registered with a session: parameters described at prepare, values
// kept, out parameters, cursor results opened as data sets, function results, object
// parameters, package variables and calls, blocks with binds, and failed calls that
// leave nothing written.
#include "OraTestSupport.h"

#include "ora/OraPackage.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"

namespace {

using namespace oratest;
using ora::TOraDataType;
using ora::TParamType;

// Each test gets 5 cards and procedures written as C++ lambdas, registered together with object
// types and one package variable under schema RUV.
struct ProcFixture : ::testing::Test {
    TTempDir dir;
    TOwner o;
    ora::TOraSession* s = nullptr;

    void SetUp() override {
        MakeDatabase(dir / "cards.db", 5);
        s = Connect(o.c, dir / "cards.db");
        s->RegisterProcedure({"RUV", "PKG.ADD_CARD",
                              {{"PID", TOraDataType::Float, TParamType::ptInput, ""},
                               {"PNAME", TOraDataType::String, TParamType::ptInput, ""},
                               {"PCOUNT", TOraDataType::Float, TParamType::ptOutput, ""}},
                              [](ora::TCallContext& c) {
                                  // The insert comes before the check for "FAIL", so a failed call
                                  // has already written a row. Tests use this to see the write
                                  // undone. PCOUNT is the count after the insert: 5 + 1 = 6.
                                  auto& ins = c.Session().Cached("INSERT INTO CARD (ID, NAME) VALUES (?1, ?2)");
                                  ins.Bind(1, c.Arg("PID"));
                                  ins.Bind(2, c.Arg("PNAME"));
                                  ins.Step();
                                  if (c.ArgText("PNAME") == "FAIL") c.Raise("refused after writing");
                                  auto& n = c.Session().Cached("SELECT count(*) FROM CARD");
                                  n.Step();
                                  c.SetOut("PCOUNT", static_cast<long long>(n.ColumnInt(0)));
                              }});
        s->RegisterProcedure({"RUV", "PKG.CARDS_OF",
                              {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                               {"PCLIENT", TOraDataType::Float, TParamType::ptInput, ""}},
                              [](ora::TCallContext& c) {
                                  // The cursor result is a statement with its bound arguments. For
                                  // client 2 this gives the odd IDs 1, 3 and 5, with CARD1 first.
                                  c.SetCursor("RESULT", {"SELECT ID, NAME FROM CARD WHERE CLIENT_ID = ?1 ORDER BY ID",
                                                         {c.Arg("PCLIENT")},
                                                         {}});
                              }});
        s->RegisterProcedure({"RUV", "GET_USER",
                              {{"RESULT", TOraDataType::String, TParamType::ptResult, ""}},
                              [](ora::TCallContext& c) { c.SetResult(c.Session().Username()); }});
        // TDBITEM has ID and NAME. TARRAY has no attributes and TDBITEM as its element type, and
        // is read with Count and Element. TARRAYOBJECT holds one TARRAY in MYARRAY.
        s->RegisterType({"RUV", "TDBITEM", false, {{"ID", TOraDataType::Float, ""}, {"NAME", TOraDataType::String, ""}}, ""});
        s->RegisterType({"RUV", "TARRAY", true, {}, "TDBITEM"});
        s->RegisterType({"RUV", "TARRAYOBJECT", false, {{"MYARRAY", TOraDataType::Object, "TARRAY"}}, ""});
        s->RegisterProcedure({"RUV", "PKG.SUM_IDS",
                              {{"PLIST", TOraDataType::Object, TParamType::ptInputOutput, "TARRAYOBJECT"},
                               {"PSUM", TOraDataType::Float, TParamType::ptOutput, ""}},
                              [](ora::TCallContext& c) {
                                  const ora::TOraObject* list = c.ArgObject("PLIST");
                                  double sum = 0;
                                  // A null object argument gives a sum of 0.
                                  if (list) {
                                      const ora::TOraObject& arr = const_cast<ora::TOraObject*>(list)->AttrObject("MYARRAY");
                                      for (int i = 0; i < arr.Count(); ++i) sum += arr.Element(i).AttrValue("ID").AsDouble();
                                  }
                                  c.SetOut("PSUM", sum);
                              }});
        // Looked up later as "cnstall", so variable names match without regard to case.
        s->RegisterVariable("RUV", "PKG.cnstALL", "ALL");
    }
};

// The name in lower case still resolves. PNAME, set before Prepare, keeps its value. Prepare adds
// the other parameters in registered order. Inserting ID 100 makes 6 cards.
TEST_F(ProcFixture, ParametersAreDescribedAtPrepareAndGivenValuesKept) {
    auto* p = vcl::Create<ora::TOraStoredProc>(o.c);
    p->SetName("SP_Add");
    p->SetSession(s);
    p->SetStoredProcName("ruv.pkg.add_card");
    p->Params().CreateParam(TOraDataType::Unknown, "PNAME", TParamType::ptInput).SetAsString("NEW");
    p->Prepare();
    ASSERT_EQ(p->Params().Count(), 3);
    EXPECT_EQ(p->Params().Items(0).Name(), "PID");
    EXPECT_EQ(p->Params().Items(2).ParamType(), TParamType::ptOutput);
    EXPECT_EQ(p->ParamByName("PNAME").AsString(), "NEW");
    p->ParamByName("PID").SetAsInteger(100);
    p->ExecProc();
    EXPECT_EQ(p->ParamByName("PCOUNT").AsInteger(), 6);
    // An unknown name is refused by ParamByName once the parameters are described.
    EXPECT_EQ(ErrorOf([&] { p->ParamByName("PFOO"); }), "RUV.PKG.ADD_CARD: the procedure has no parameter PFOO");
    p->UnPrepare();
    p->Params().CreateParam(TOraDataType::String, "PFOO", TParamType::ptInput).SetAsString("x");
    // A parameter given before Prepare that the procedure lacks is refused at Prepare, naming both
    // the procedure and the component.
    EXPECT_EQ(ErrorOf([&] { p->Prepare(); }), "RUV.PKG.ADD_CARD: the procedure has no parameter PFOO (given to SP_Add)");
    p->SetStoredProcName("RUV.PKG.NONE");
    EXPECT_EQ(ErrorOf([&] { p->Prepare(); }), "RUV.PKG.NONE: the server procedure RUV.PKG.NONE does not exist");
}

// ParamByName works here without an explicit Prepare. Although the procedure inserted ID 200
// before raising, the row is gone after the error.
TEST_F(ProcFixture, AFailedCallLeavesNothingWritten) {
    auto* p = vcl::Create<ora::TOraStoredProc>(o.c);
    p->SetSession(s);
    p->SetStoredProcName("RUV.PKG.ADD_CARD");
    p->ParamByName("PID").SetAsInteger(200);
    p->ParamByName("PNAME").SetAsString("FAIL");
    EXPECT_EQ(ErrorOf([&] { p->ExecProc(); }), "RUV.PKG.ADD_CARD: refused after writing");
    auto& n = s->Cached("SELECT count(*) FROM CARD WHERE ID = 200");
    n.Step();
    EXPECT_EQ(n.ColumnInt(0), 0);
}

// Open on a procedure with a cursor result makes it a data set of the cursor's rows. RESULT stays
// first, as registered.
TEST_F(ProcFixture, ACursorResultOpensAsADataSet) {
    auto* p = vcl::Create<ora::TOraStoredProc>(o.c);
    p->SetSession(s);
    p->SetStoredProcName("RUV.PKG.CARDS_OF");
    p->ParamByName("PCLIENT").SetAsInteger(2);
    p->Open();
    EXPECT_EQ(p->RecordCount(), 3);
    EXPECT_EQ(p->FieldByName("NAME")->GetAsString(), "CARD1");
    EXPECT_EQ(p->Params().Items(0).Name(), "RESULT");
}

// "TDBITEM" without a schema resolves to RUV.TDBITEM, as the later error text shows.
TEST_F(ProcFixture, ObjectListsReachTheProcedure) {
    auto list = s->CreateObject("RUV.TARRAYOBJECT");
    auto item = s->CreateObject("TDBITEM");
    for (int i = 0; i < 3; ++i) {
        item->SetAttrValue("ID", 10.0 * (i + 1));
        item->SetAttrValue("NAME", "card " + std::to_string(i));
        list->AttrObject("MYARRAY").SetElement(i, *item);
    }
    // SetElement stored a copy, so changing item afterwards leaves the list at 10 + 20 + 30 = 60.
    item->SetAttrValue("ID", 99.0);  // an element keeps the value it was given
    auto* p = vcl::Create<ora::TOraStoredProc>(o.c);
    p->SetSession(s);
    p->SetStoredProcName("RUV.PKG.SUM_IDS");
    p->ParamByName("PLIST").SetAsObject(list);
    p->ExecProc();
    EXPECT_DOUBLE_EQ(p->ParamByName("PSUM").AsFloat(), 60.0);
    EXPECT_NE(ErrorOf([&] { item->SetAttrValue("NOPE", 1); }).find("RUV.TDBITEM: the type has no attribute NOPE"),
              std::string::npos);
}

// GetVariable matches names without regard to case, and the error gives the name upper-cased.
// ExecProc with positional arguments returns the output PCOUNT: 5 + 1 = 6. With the package name
// set to the schema alone, schema-level procedures such as GET_USER are called.
TEST_F(ProcFixture, PackagesGiveVariablesAndCalls) {
    auto* pkg = vcl::Create<ora::TOraPackage>(o.c);
    pkg->SetSession(s);
    pkg->SetPackageName("RUV.PKG");
    EXPECT_EQ(pkg->GetVariable("cnstall").AsString(), "ALL");
    EXPECT_NE(ErrorOf([&] { pkg->GetVariable("cnstNONE"); }).find("has no variable CNSTNONE"), std::string::npos);
    EXPECT_EQ(pkg->ExecProc("ADD_CARD", {300LL, "P"}).AsInteger(), 6);
    pkg->SetPackageName("RUV");
    EXPECT_EQ(pkg->ExecProc("GET_USER").AsString(), "RUV");
}

TEST_F(ProcFixture, BlocksCallProceduresWithBoundValuesAndOutBinds) {
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetSession(s);
    // :ID and :WHO are inputs. :N is filled from the procedure's out parameter, and :U by
    // assignment from GET_USER's result.
    q->SetSQLText("begin\n  RUV.PKG.ADD_CARD(:ID, 'from ' || :WHO, :N);\n  :U := GET_USER;\nend;");
    EXPECT_TRUE(q->IsPLSQL());
    q->ParamByName("ID").SetAsInteger(400);
    q->ParamByName("WHO").SetAsString("block");
    q->ExecSQL();
    EXPECT_EQ(q->ParamByName("N").AsInteger(), 6);
    EXPECT_EQ(q->ParamByName("U").AsString(), "RUV");
    auto& n = s->Cached("SELECT NAME FROM CARD WHERE ID = 400");
    ASSERT_TRUE(n.Step());
    EXPECT_EQ(n.ColumnText(0), "from block");
    // The whole block is one unit: a failing second call takes the first one back.
    q->SetSQLText("begin RUV.PKG.ADD_CARD(500, 'ok', :N); RUV.PKG.ADD_CARD(501, 'FAIL', :N); end;");
    EXPECT_NE(ErrorOf([&] { q->ExecSQL(); }).find("refused after writing"), std::string::npos);
    auto& none = s->Cached("SELECT count(*) FROM CARD WHERE ID IN (500, 501)");
    none.Step();
    EXPECT_EQ(none.ColumnInt(0), 0);
}

}  // namespace
