// The server packages on the demo database: mass ticking by statement, the list of
// queries with ticks, the temporary lists, the emitent, currency, user and rights.
#include "ServerTestSupport.h"

#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "rtl/Strings.h"

namespace {

using namespace oratest;
using namespace servertest;

// Ticks rows of the card view through an outer join, marked '(+)', with the tick table. A card's
// RCHECK is '+' only when a tick row exists for the GUID '{G}' and the query 'OraQuery1'. The
// condition ID_CARD <= 10 limits the statement to ten rows, which is where the count of 10 below
// comes from.
const char* const kStatement =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CRD.* FROM RUV.v_ruv_card CRD , RUV.X$ORDER_LINES_REPORT X "
    "WHERE '{G}' = X.GUID_SERVICE(+) AND 'OraQuery1' = X.NAME_QUERY(+) AND CRD.ROWID_QUERY = X.ROWID_QUERY(+) AND CRD.ID_CARD <= 10";

// Runs once per engine. The session is made only when the engine is not skipped, so in a skipped
// run s stays null.
struct Packages : TEngineTest {
    TOwner o;
    ora::TOraSession* s = nullptr;
    void SetUp() override {
        TEngineTest::SetUp();
        if (!IsSkipped()) s = Session(o.c);
    }
    // Each procedure belongs to the test's owner and is bound to this test's session.
    ora::TOraStoredProc* Proc(const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(o.c);
        p->SetSession(s);
        p->SetStoredProcName(name);
        return p;
    }
    // The second name set replaces the first and is the one executed. The query name is sent with
    // spaces around it, yet Ticks counts NAME_QUERY = 'OraQuery1', so the counts below hold only
    // if the procedure stores the name without the spaces.
    void RCheck(const std::string& statement, const std::string& type) {
        auto* p = Proc("ruv_for53xx.TEMP_SELECT_PACK.RCHECK_ALL");
        p->SetStoredProcName("RUV.TEMP_SELECT_PACK.RCHECK_ALL");
        p->ParamByName("PGUID_SERVICE").SetAsString("{G}");
        p->ParamByName("PNAME_QUERY").SetAsString(" OraQuery1 ");
        p->ParamByName("PSQL").SetAsString(statement);
        p->ParamByName("PTYPERCHECK").SetAsString(type);
        p->ExecProc();
    }
    // Counts this query's ticks under every GUID, not just '{G}'.
    long long Ticks() { return Count(s, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\" WHERE NAME_QUERY = 'OraQuery1'"); }
};

TEST_P(Packages, RCheckAllTicksUnticksAndInvertsTheRowsOfAStatement) {
    auto* pkg = vcl::Create<ora::TOraPackage>(o.c);
    pkg->SetSession(s);
    pkg->SetPackageName("RUV.TEMP_SELECT_PACK");
    // The type codes are read from the package's own variables, so the test stays right whatever
    // values the package gives them.
    const std::string all = pkg->GetVariable("cnstALL").AsString(), no = pkg->GetVariable("cnstNOT").AsString(),
                      invert = pkg->GetVariable("cnstINVERT").AsString();
    RCheck(kStatement, all);
    EXPECT_EQ(Ticks(), 10);
    RCheck(std::string(kStatement) + " AND CRD.ID_CARD <= 4", no);
    EXPECT_EQ(Ticks(), 6);
    RCheck(std::string(kStatement) + " AND CRD.ID_CARD <= 6", invert);  // 1..4 come back, 5 and 6 go
    // Traced: "all" ticks cards 1 to 10, which gives 10. "No" on cards 1 to 4 unticks them,
    // leaving 6. The invert over 1 to 6 adds back the four and drops 5 and 6, so 6 + 4 − 2 = 8.
    EXPECT_EQ(Ticks(), 8);
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\" WHERE ROWID_QUERY IN ('CR5', 'CR6')"), 0);

    // The list of queries with ticks is kept per GUID. '{G}' has exactly this one query, and
    // another GUID has none.
    auto* list = Proc("RUV.TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST");
    list->ParamByName("PGUID_SERVICE").SetAsString("{G}");
    list->Open();
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->FieldByName("NAME_QUERY")->GetAsString(), "OraQuery1");
    list->Close();
    list->ParamByName("PGUID_SERVICE").SetAsString("{other}");
    list->Open();
    EXPECT_TRUE(list->IsEmpty());
}

TEST_P(Packages, RCheckAllRefusesWhatItCannotDoAndWritesNothing) {
    // Five question marks, a code the package does not define. The message must name both the
    // procedure and the code.
    const std::string unknown(5, '?');
    EXPECT_NE(ErrorOf([&] { RCheck(kStatement, unknown); }).find("RUV.TEMP_SELECT_PACK.RCHECK_ALL: unknown type code '" + unknown + "'"),
              std::string::npos);
    // Each engine words the missing column its own way; both name it.
    const std::string noColumn = rtl::UpperCase(ErrorOf([&] { RCheck("SELECT NAME FROM RUV.v_ruv_card", "ALL"); }));
    // Uppercased so that the check holds whatever letter case each engine uses in its message.
    EXPECT_NE(noColumn.find("THE STATEMENT CANNOT BE READ: "), std::string::npos) << noColumn;
    EXPECT_NE(noColumn.find("ROWID_QUERY"), std::string::npos) << noColumn;
    EXPECT_NE(ErrorOf([&] { RCheck("SELECT * FROM RUV.v_ruv_card CONNECT BY 1 = 1", "ALL"); }).find("is not understood"),
              std::string::npos);
    // None of the three refused calls left a tick row behind.
    EXPECT_EQ(Ticks(), 0);
}

TEST_P(Packages, ListsAreSentToTheSessionsTemporaryTable) {
    auto* p = Proc("RUV.RUV_REPORT_TEMP_PACK.GET_SELECT_CARDLIST");
    auto list = s->CreateObject("RUV.TARRAYOBJECT");
    auto item = s->CreateObject("RUV.TDBITEM");
    for (int i = 0; i < 2; ++i) {
        // Two elements with consecutive card numbers, both with SUB_ID 5, are what the two records
        // and the SUB_ID checked below come from.
        item->SetAttrValue("ID", 7826010000000001.0 + i);
        item->SetAttrValue("NAME", "карта");
        item->SetAttrValue("SUB_ID", 5.0);
        list->AttrObject("MYARRAY").SetElement(i, *item);
    }
    p->ParamByName("PID_CARDLIST").SetAsObject(list);
    p->ParamByName("ALL_RECORD").SetAsInteger(0);
    p->Open();
    EXPECT_EQ(p->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(p->FieldByName("SUB_ID")->GetAsFloat(), 5.0);
    // An empty list with ALL_RECORD = 1 lists every issued card.
    p->Close();
    // An empty list with ALL_RECORD = 1 writes one CARD row for each card not in state 100. State
    // 100 is the unissued state, so this covers every issued card.
    p->ParamByName("PID_CARDLIST").SetAsObject(s->CreateObject("RUV.TARRAYOBJECT"));
    p->ParamByName("ALL_RECORD").SetAsInteger(1);
    p->ExecProc();
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ARRAY\" WHERE DATA_TYPE = 'CARD'"),
              Count(s, "SELECT count(*) FROM CARD WHERE ID_CARD_STATE <> 100"));
    auto* typed = Proc("RUV.RUV_REPORT_TEMP_PACK.GET_SELECT_SERVICELIST_TYPE");
    typed->ParamByName("ALL_RECORD").SetAsInteger(1);
    typed->ParamByName("DATA_TYPE").SetAsString("oil");
    typed->ExecProc();
    // The "oil" services fill five rows.
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ARRAY\" WHERE DATA_TYPE = 'oil'"), 5);
    auto* pkg = vcl::Create<ora::TOraPackage>(o.c);
    pkg->SetSession(s);
    pkg->SetPackageName("RUV.RUV_REPORT_TEMP_PACK");
    pkg->ExecProc("ins_x$array", {"7826010000000001", 3LL, "Такси: Смена 1", "", "card_sel"});
    // Count returns the first column of the first row, so here it reads the GROUP_ID of 3 that was
    // just stored rather than counting rows.
    EXPECT_EQ(Count(s, "SELECT GROUP_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'card_sel'"), 3);
    pkg->ExecProc("clear_of_datatype", {"CARD"});
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ARRAY\" WHERE DATA_TYPE = 'CARD'"), 0);
    // Clearing removes only the CARD rows. What remains is the five "oil" rows plus the one
    // "card_sel" row, 5 + 1 = 6.
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ARRAY\""), 6);
}

TEST_P(Packages, EmitentCurrencyUserAndRights) {
    auto* emitent = Proc("xxxx.PARAM_PACK.INF_EMITENT");
    // As in RCheck, only the RUV name set last is used.
    emitent->SetStoredProcName("RUV.PARAM_PACK.INF_EMITENT");
    emitent->Open();
    ASSERT_EQ(emitent->RecordCount(), 1);
    EXPECT_EQ(emitent->FieldByName("FIRM_NAME")->GetAsString(), "ООО «Карт-Сервис»");
    EXPECT_EQ(emitent->FieldByName("EMITENT")->GetAsInteger(), 12);
    EXPECT_EQ(emitent->FieldByName("MARK")->GetAsInteger(), 1);
    auto* pkg = vcl::Create<ora::TOraPackage>(o.c);
    pkg->SetSession(s);
    pkg->SetPackageName("RUV.PARAM_PACK");
    EXPECT_EQ(pkg->ExecProc("GET_MAIN_MES").AsString(), "руб");
    EXPECT_EQ(pkg->ExecProc("GET_PARAM", {"dtCARD"}).AsString(), "CARD");
    auto* user = Proc("RUV.GET_USER");
    user->ExecProc();
    EXPECT_EQ(user->ParamByName("RESULT").AsString(), "Администратор отчётов");
    pkg->SetPackageName("RUV.MENUPACK");
    // Before any REPORT_RIGHTS row is inserted, the key counts as active.
    EXPECT_EQ(pkg->ExecProc("GET_ACTIVE_RIGHTS_REP", {"{KEY-1}"}).AsInteger(), 1);
    ora::TOraParams none;
    s->ExecSQL("INSERT INTO REPORT_RIGHTS VALUES ('*', '{KEY-1}', 0)", none, "");
    s->ExecSQL("INSERT INTO REPORT_RIGHTS VALUES ('RUV', '{KEY-2}', 0)", none, "");
    s->ExecSQL("INSERT INTO REPORT_RIGHTS VALUES ('*', '{KEY-2}', 1)", none, "");
    // Asked in lower case, the key still meets the '*' row that sets it to 0, so keys are matched
    // regardless of case.
    EXPECT_EQ(pkg->ExecProc("GET_ACTIVE_RIGHTS_REP", {"{key-1}"}).AsInteger(), 0);
    EXPECT_EQ(pkg->ExecProc("GET_ACTIVE_RIGHTS_REP", {"{KEY-2}"}).AsInteger(), 0);  // the user's own row decides
}

// One instance of every Packages test per engine in kEngines, each named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Packages, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
