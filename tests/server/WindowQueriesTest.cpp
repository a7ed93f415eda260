// The card window's queries run as they stand on the demo database: the check column
// from the tick store, the client cards with their parameters, the group, subgroup and
// item queries as master and details, and the ticks and temporary lists of two sessions
// kept apart.
#include "ServerTestSupport.h"

#include "db/DataSource.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"

namespace {

using namespace oratest;
using namespace servertest;

// RCHECK is '+' when the tick store X$ORDER_LINES_REPORT holds a row for this service GUID, this
// query's name and this card's ROWID_QUERY, and '-' otherwise; the (+) outer joins keep cards that
// have no tick. The & macros must be set by SetMacros before the text is opened.
const char* const kCards =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
    "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";
// Same shape as kCards, plus the :PCLIENT_ID and :PWHO binds that the client test fills from the
// located client row.
const char* const kClientCards =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\nFROM &shema.v_ruv_card CRD,\n"
    "&shema.X$ORDER_LINES_REPORT X\nWHERE CRD.CLIENT_ID=:PCLIENT_ID\nAND CRD.WHO=:PWHO\n"
    "AND &GUID_SERVICE = X.GUID_SERVICE(+)\nAND &NAME_QUERY   = X.NAME_QUERY(+)\nAND CRD.ROWID_QUERY = X.ROWID_QUERY(+)\n"
    "&ORDER &FIELD";
// Has no tick column and no GUID_SERVICE or NAME_QUERY macro, which is why SetMacros looks those
// two up with FindMacro rather than MacroByName.
const char* const kGroups = "SELECT SGR.*\nFROM &shema.V_RUV_CARD_SUPERGROUP SGR\n&ORDER &FIELD";
const char* const kSubgroups =
    "SELECT  DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nSGRP.*\n"
    "FROM &shema.V_RUV_CARD_SUBGROUP SGRP, &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nSGRP.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";
// Columns are listed one by one; IT.NAME comes back as GRNUM and is joined to CRD.NAME, so the two
// read the same on every row.
const char* const kItems =
    "SELECT\nDECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nIT.ID_SUBGROUP,\nIT.NAME AS GRNUM,\nCRD.\"NAME\",\n"
    "CRD.CLIENT_ID,\nCRD.WHO,\nCRD.RUV_TYPE,\nCRD.RUV_TYPE_NAME,\nCRD.RUV_TYPE_DESCRIPTION,\nCRD.ID_CARD_STATE,\n"
    "CRD.card_state,\nCRD.MAX_BONUS,\nCRD.CURRENT_BONUS,\nCRD.OLD_BONUS,\nCRD.DISCONT_PERCENT,\nCRD.EXPIRY_DATE,\n"
    "CRD.CARRIER,\nCRD.\"DESCRIPTION\",\nCRD.ROWID_QUERY\nFROM &shema.V_RUV_CARD_SUBGROUP_ITEMS IT,\n&shema.v_ruv_card CRD,\n"
    "&SHEMA.X$ORDER_LINES_REPORT X\nWHERE CRD.NAME = IT.\"NAME\"\nAND &GUID_SERVICE = X.GUID_SERVICE(+)\n"
    "AND &NAME_QUERY   = X.NAME_QUERY(+)\nAND CRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";

// Fills every macro the texts use: both spellings of the schema macro, the service GUID, the
// query's own name, and the ORDER/FIELD pair. The optional macros are looked up with FindMacro,
// while ORDER and FIELD use MacroByName and so must exist in any text passed here.
void SetMacros(ora::TOraQuery* q, const std::string& field) {
    for (const char* m : {"shema", "SHEMA"})
        if (ora::TMacro* macro = q->FindMacro(m)) macro->SetValue("RUV");
    // Must equal the GUID that Tick records, or no tick would match the join.
    if (ora::TMacro* g = q->FindMacro("GUID_SERVICE")) g->SetAsString("{A1B2}");
    // Ticks are keyed by query name, so a tick recorded under "OraQuery1" shows only in a query
    // named "OraQuery1".
    if (ora::TMacro* n = q->FindMacro("NAME_QUERY")) n->SetAsString(q->Name());
    q->MacroByName("ORDER").SetValue("ORDER BY");
    q->MacroByName("FIELD").SetValue(field);
}

// Records one tick through the package procedure with the fixed service GUID, the query name and
// the row id. The package has no owner, so it is freed here straight after the call.
void Tick(ora::TOraSession* s, const std::string& query, const std::string& rowid) {
    auto* pkg = vcl::Create<ora::TOraPackage>(nullptr);
    pkg->SetSession(s);
    pkg->SetPackageName("RUV.TEMP_SELECT_PACK");
    pkg->ExecProc("INS_ORDER_LINES_REPORT", {"{A1B2}", query, rowid});
    rtl::TObject::Free(pkg);
}

// TEngineTest sets CurrentEngine from the parameter, so DemoFile and Session work on that engine.
struct WindowQueries : TEngineTest {};

TEST_P(WindowQueries, TheCardQueryShowsTheTicksOfTheStore) {
    TOwner o;
    auto* s = Session(o.c);
    auto* q = Query(o.c, s, "OraQuery1", kCards);
    SetMacros(q, "name");
    // Fetching all rows makes RecordCount the full row count, which is compared with the CARD
    // table.
    q->SetFetchAll(true);
    q->Open();
    EXPECT_EQ(q->RecordCount(), Count(s, "SELECT count(*) FROM CARD"));
    EXPECT_EQ(q->FieldByName("RCHECK")->DataType(), db::TFieldType::ftString);
    EXPECT_EQ(q->FieldByName("RCHECK")->Size(), 1);
    EXPECT_EQ(q->FieldByName("NAME")->DataType(), db::TFieldType::ftLargeint);
    EXPECT_EQ(q->FieldByName("EXPIRY_DATE")->DataType(), db::TFieldType::ftDateTime);
    EXPECT_EQ(q->FieldByName("ROWID_QUERY")->DataType(), db::TFieldType::ftString);
    // Before any tick, the first record shows '-'.
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "-");
    // The third record's row id is ticked. After Refresh, the current record is expected to be
    // that same row, now showing '+'.
    q->SetRecNo(3);
    const std::string rowid = q->FieldByName("ROWID_QUERY")->GetAsString();
    Tick(s, "OraQuery1", rowid);
    Tick(s, "OtherQuery", "CR1");  // another query's tick does not show here
    q->Refresh();
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    // Exactly one row passes the filter, because the "OtherQuery" tick does not match this query's
    // NAME_QUERY.
    q->SetFilter("RCHECK = '+'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 1);
    // The ticks and temporary lists of another session on the same file are its own.
    TOwner o2;
    // A second session on the same demo file, with a query of the same name; it is opened already
    // filtered and finds no ticked rows.
    auto* other = Session(o2.c);
    auto* q2 = Query(o2.c, other, "OraQuery1", kCards);
    SetMacros(q2, "name");
    q2->SetFilter("RCHECK = '+'");
    q2->SetFiltered(true);
    q2->Open();
    EXPECT_EQ(q2->RecordCount(), 0);
    // The first session's store holds both ticks, while the other session's store holds none.
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\""), 2);
    EXPECT_EQ(Count(other, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\""), 0);
}

TEST_P(WindowQueries, ClientCardsTakeTheClientsParameters) {
    TOwner o;
    auto* s = Session(o.c);
    auto* clients = Query(o.c, s, "OraQueryClient", "SELECT * FROM &shema.v_ruv_client\n&ORDER &FIELD");
    SetMacros(clients, "ID");
    clients->Open();
    auto* cards = Query(o.c, s, "OraQueryClientCards", kClientCards);
    SetMacros(cards, "NAME");
    // This first PWHO is overwritten at 173 by the located client's WHO.
    cards->ParamByName("PWHO").SetAsInteger(1);
    // ASSERT rather than EXPECT, because without a match the ID read next would come from
    // whichever row is current.
    ASSERT_TRUE(clients->Locate("WHO", 1));
    const int id = clients->FieldByName("ID")->GetAsInteger();
    cards->ParamByName("PCLIENT_ID").SetAsInteger(id);
    cards->ParamByName("PWHO").SetAsInteger(clients->FieldByName("WHO")->GetAsInteger());
    cards->SetFetchAll(true);
    cards->Open();
    // Counts by CLIENT_ID alone, so the match also needs that client's cards to carry the bound
    // WHO.
    EXPECT_EQ(cards->RecordCount(), Count(s, "SELECT count(*) FROM CARD WHERE CLIENT_ID = " + std::to_string(id)));
    for (cards->First(); !cards->Eof(); cards->Next()) EXPECT_EQ(cards->FieldByName("CLIENT_ID")->GetAsInteger(), id);
}

TEST_P(WindowQueries, GroupsSubgroupsAndItemsFollowTheirMasters) {
    TOwner o;
    auto* s = Session(o.c);
    auto* groups = Query(o.c, s, "Q_CrdGroup", kGroups);
    SetMacros(groups, "ID_SUPERGROUP");
    auto* groupSource = vcl::Create<db::TDataSource>(o.c);
    groupSource->SetDataSet(groups);
    auto* subgroups = Query(o.c, s, "Q_CrdSubGroup", kSubgroups);
    SetMacros(subgroups, "ID_SUBGROUP");
    // The subgroups follow the current group through ID_SUPERGROUP, and the items follow the
    // current subgroup in turn.
    subgroups->SetMasterSource(groupSource);
    subgroups->SetMasterFields("ID_SUPERGROUP");
    subgroups->SetDetailFields("ID_SUPERGROUP");
    auto* subSource = vcl::Create<db::TDataSource>(o.c);
    subSource->SetDataSet(subgroups);
    auto* items = Query(o.c, s, "Q_SubGroupItems", kItems);
    SetMacros(items, "NAME");
    items->SetMasterSource(subSource);
    items->SetMasterFields("ID_SUBGROUP");
    // Qualified as IT.ID_SUBGROUP because kItems joins three views.
    items->SetDetailFields("IT.ID_SUBGROUP");
    items->SetFetchAll(true);
    // Masters are opened before their details.
    groups->Open();
    subgroups->Open();
    items->Open();
    // At least two subgroups are needed, so that Next at 206 lands on a different subgroup.
    EXPECT_GE(subgroups->RecordCount(), 2);
    const int sub = subgroups->FieldByName("ID_SUBGROUP")->GetAsInteger();
    EXPECT_EQ(items->RecordCount(), Count(s, "SELECT count(*) FROM CARD_SUBGROUP_ITEM WHERE ID_SUBGROUP = " + std::to_string(sub)));
    subgroups->Next();
    const int next = subgroups->FieldByName("ID_SUBGROUP")->GetAsInteger();
    // Moving the master reloads the items, so every item now carries the new subgroup's id.
    for (items->First(); !items->Eof(); items->Next()) EXPECT_EQ(items->FieldByName("ID_SUBGROUP")->GetAsInteger(), next);
    EXPECT_EQ(items->FieldByName("GRNUM")->GetAsString(), items->FieldByName("NAME")->GetAsString());
}

TEST_P(WindowQueries, TheOtherTextsOfTheSystemRunAsTheyStand) {
    TOwner o;
    auto* s = Session(o.c);
    // The &shema macro serves here as a column alias, so the column is named RUV and is read as
    // null.
    auto* q = Query(o.c, s, "OraQuery1", "SELECT '' as &shema,\n'+' as RCHECK\nFROM sys.dual\nwhere rownum <=1");
    q->MacroByName("shema").SetValue("RUV");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_TRUE(q->FieldByName("RUV")->IsNull());
    q->SetSQLText("SELECT RUV.REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) as vrequest FROM DUAL");
    q->Open();
    EXPECT_EQ(q->FieldByName("vrequest")->GetAsString(), "1");
    q->SetSQLText(
        "SELECT ID_CLIENT, WHO, DATEOF, ID_CAUSE, ID_OPERATION, ID_PAYMENT, USLNAME, SUMPRICE_R, TERMINAL\n"
        "FROM &shema.V_CLIENTTRN\nWHERE DATEOF between :PDt1 and :PDt2 AND WHO = :PWHO AND ID_CLIENT = :PID_CLIENT\n&ORDER &FIELD");
    SetMacros(q, "ID_CLIENT");
    q->ParamByName("PDt1").SetAsDateTime(rtl::EncodeDate(2025, 1, 1));
    q->ParamByName("PDt2").SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
    q->ParamByName("PWHO").SetAsInteger(0);
    // PID_CLIENT is bound as a float, although the other ids are bound as integers.
    q->ParamByName("PID_CLIENT").SetAsFloat(1);
    q->Open();
    EXPECT_EQ(q->FieldByName("DATEOF")->DataType(), db::TFieldType::ftDateTime);
    // The phrase collection's statements.
    ora::TOraParams none;
    s->ExecSQL("INSERT INTO oc_57xx.dpr (id_dpr, name) VALUES(1, 'R_Cards.dpr')", none, "");
    q->SetSQLText("SELECT (NVL(MAX(id_dfm), 0) + 1) as dfm_id_next FROM oc_57xx.dfm");
    q->Open();
    // The dfm table is empty at this point, so NVL(MAX, 0) + 1 gives 1.
    EXPECT_EQ(q->FieldByName("dfm_id_next")->GetAsInteger(), 1);
    s->ExecSQL("INSERT INTO oc_57xx.dfm (fk_dpr, name, id_dfm,  is_translit) VALUES(1, 'TFrm_Cards', 1, 0)", none, "");
    ora::TOraParams text;
    text.CreateParam(ora::TOraDataType::String, "text", ora::TParamType::ptInput).SetAsString("Карты");
    s->ExecSQL("begin OC_57xx.lang_pack.SAVE_RUSSIAN_PHRASE(:text,1,''); end;", text, "");
    s->ExecSQL("begin OC_57xx.lang_pack.SAVE_RUSSIAN_PHRASE(:text,1,''); end;", text, "");  // kept once
    s->ExecSQL("UPDATE OC_57xx.DFM t SET t.IS_TRANSLIT = 1 WHERE t.ID_DFM = 1", none, "");
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"OC_57XX$PHRASE\" WHERE RUSSIAN = 'Карты'"), 1);
    EXPECT_EQ(Count(s, "SELECT IS_TRANSLIT FROM \"OC_57XX$DFM\""), 1);
    // Undoes this test's inserts and update in the session.
    s->Rollback();
}

// One instance per engine in pgtest::kEngines, named by EngineName; the server instance skips
// itself in SetUp when the tests have no server.
INSTANTIATE_TEST_SUITE_P(Engines, WindowQueries, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
