// The fast selection on a demo database: qualifying queries, the statement sent to the
// server, the mass operations and their misuse, the stale list of ticked queries, and the
// check filters.
#include "OraUnitsSupport.h"

#include "ComUnits/uComFunctions.h"
#include "FormReposit/uRCheckingObject.h"
#include "db/ClientDataSet.h"

namespace {

using namespace oratest;
using namespace servertest;
using namespace oraunits;

// The card query joins each card to its tick row in X$ORDER_LINES_REPORT with Oracle outer joins
// (+) on service, query name and row id. RCHECK is therefore '+' exactly where a tick row exists
// and '-' otherwise. Card fills the schema, ORDER and FIELD macros, and SetupQueries fills
// GUID_SERVICE and NAME_QUERY.
const char* const kCards =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
    "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";

// Members are initialised in declaration order, so the session exists before the form, and the
// form exists before the queries and the registry that are created on it. Reordering these fields
// would hand nulls to Card and to the registry.
struct FastSelection : ::testing::Test {
    vcl::TScriptedUI ui;
    TOwner o;
    ora::TOraSession* s = Session(o.c);
    vcl::TComponent* form = vcl::Create<vcl::TComponent>(o.c);
    ora::TOraQuery* cards = Card("OraQuery1", kCards);
    std::unique_ptr<TScrollComponentList> registry = std::make_unique<TScrollComponentList>(form);
    // This is built only in SetUp, because it needs the registry after Rescan has seen OraQuery1.
    std::unique_ptr<TRCheckingObject> rc;

    // Makes a form-owned query on the session and fills only the macros its text contains, since
    // FindMacro yields null for absent ones. It then adds persistent fields: RCHECK as a
    // one-character string, ROWID_QUERY as an 18-character string and NAME as a large integer.
    ora::TOraQuery* Card(const std::string& name, const std::string& text) {
        auto* q = vcl::Create<ora::TOraQuery>(form);
        q->SetName(name);
        q->SetSession(s);
        q->SetSQLText(text);
        // kCards spells the schema macro both ways, and each spelling gets RUV.
        for (const char* m : {"shema", "SHEMA"})
            if (ora::TMacro* x = q->FindMacro(m)) x->SetValue("RUV");
        if (ora::TMacro* x = q->FindMacro("ORDER")) x->SetValue("ORDER BY");
        if (ora::TMacro* x = q->FindMacro("FIELD")) x->SetValue("NAME");
        q->SetLocalUpdate(true);
        // The window's queries carry their fields from the form.
        for (const char* f : {"RCHECK", "ROWID_QUERY", "NAME"}) {
            db::TField* field = db::CreateFieldOfType(std::string(f) == "NAME" ? db::TFieldType::ftLargeint : db::TFieldType::ftString, q);
            field->SetFieldName(f);
            if (std::string(f) == "RCHECK") field->SetSize(1);
            if (std::string(f) == "ROWID_QUERY") field->SetSize(18);
            field->SetDataSet(q);
        }
        return q;
    }
    // The order matters here: rescan the form's components, build the checking object on the
    // session with schema RUV, let SetupQueries fill the macros of qualifying queries, and only
    // then open the cards with every row fetched.
    void SetUp() override {
        registry->Rescan();
        rc = std::make_unique<TRCheckingObject>(s, "RUV", registry.get());
        rc->SetupQueries();
        cards->SetFetchAll(true);
        cards->Open();
    }
    // Counts the tick rows that the server holds for OraQuery1, whatever the client data set
    // shows.
    long long Ticks() { return Count(s, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\" WHERE NAME_QUERY = 'OraQuery1'"); }
};

TEST_F(FastSelection, PreparesTheQueriesThatQualify) {
    EXPECT_EQ(rc->ServiceGUID, kServiceId);
    EXPECT_EQ(rc->ObjectsDM->AllConst, "ALL");
    EXPECT_EQ(rc->ObjectsDM->GetTypeConst(3), "INVERT");
    EXPECT_EQ(rc->ObjectsDM->GetTypeConst(2), "?????");
    EXPECT_EQ(cards->MacroByName("GUID_SERVICE").Value(), std::string("'") + kServiceId + "'");
    EXPECT_EQ(cards->MacroByName("NAME_QUERY").AsString(), "OraQuery1");
    // There is one entry for the one qualifying query, with its name upper-cased and its state 0.
    ASSERT_EQ(rc->QueryStates.Count(), 1);
    EXPECT_EQ(rc->QueryStates.Strings(0), "ORAQUERY1=0");
    // This text has neither the tick-table join nor &NAME_QUERY, so both questions refuse it, and
    // a refused CanRChecking leaves CheckedQuery null.
    auto* plain = Card("Q_NoName", "SELECT '-' RCHECK, ROWID_QUERY, NAME FROM &shema.v_ruv_card WHERE &GUID_SERVICE IS NOT NULL");
    EXPECT_FALSE(rc->IsRCheckable(plain));
    EXPECT_FALSE(rc->CanRChecking(plain));
    EXPECT_EQ(rc->CheckedQuery, nullptr);
}

// GetQuerySQL inlines parameter values as literals, doubling quotes (O'Brien becomes 'O''Brien').
// It collapses runs of blanks and tabs to one blank, turns a line break into \r\n followed by one
// blank, and drops the trailing ORDER BY. The parameter written :pName is reached as PNAME.
TEST_F(FastSelection, TheStatementHasValuesInPlaceAndNoOrderBy) {
    auto* q = Card("Q_Stmt", "SELECT\tRCHECK,  ROWID_QUERY, NAME\n  FROM T WHERE ID = :PID AND N = :pName\t ORDER BY NAME");
    q->ParamByName("PID").SetAsInteger(5);
    q->ParamByName("PNAME").SetAsString("O'Brien");
    EXPECT_EQ(rc->GetQuerySQL(q), "SELECT RCHECK, ROWID_QUERY, NAME\r\n FROM T WHERE ID = 5 AND N = 'O''Brien'");
    // Blanks and tabs inside a literal or a quoted name are part of the value.
    auto* spaced = Card("Q_Spaced", "SELECT  RCHECK FROM \"My  T\" WHERE N = :PNAME  AND M = 'a''  b\tc'");
    spaced->ParamByName("PNAME").SetAsString("ООО  «Рога»   и копыта");
    EXPECT_EQ(rc->GetQuerySQL(spaced),
              "SELECT RCHECK FROM \"My  T\" WHERE N = 'ООО  «Рога»   и копыта' AND M = 'a''  b\tc'");
}

// Mass operation 0 ticks every card of the query, 1 unticks all, and 3 inverts. Each is done by
// the server, so Ticks is read from the table, and no message box may appear on the way.
TEST_F(FastSelection, MassOperationsTickUntickAndInvertOnTheServer) {
    ASSERT_TRUE(rc->CanRChecking(cards));
    // The card query has no filter, so ticking all must give one tick row per card.
    const long long all = Count(s, "SELECT count(*) FROM CARD");
    EXPECT_TRUE(rc->RunRCHECK(cards, 0));
    EXPECT_EQ(Ticks(), all);
    EXPECT_TRUE(rc->IsRegistered("OraQuery1"));
    // The tick was made on the server, so only a refresh brings '+' into the open data set.
    cards->Refresh();
    EXPECT_EQ(cards->FieldByName("RCHECK")->GetAsString(), "+");
    EXPECT_TRUE(rc->RunRCHECK(cards, 1));
    EXPECT_FALSE(rc->IsRegistered("oraquery1"));
    // One tick by hand makes the list stale: the next question reads it again.
    cards->Refresh();
    // Ticks only the current record, so after the inversion below, N cards minus that one stay
    // ticked (N - 1).
    SetCheckFldValue(cards->FieldByName("RCHECK"), true);
    EXPECT_TRUE(rc->ObjectsDM->ListStale);
    EXPECT_TRUE(rc->IsRegistered("OraQuery1"));
    EXPECT_TRUE(rc->RunRCHECK(cards, 3));
    EXPECT_EQ(Ticks(), all - 1);
    EXPECT_FALSE(rc->IsRegistered("Unknown"));
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(FastSelection, MisuseAndServerErrorsAreShown) {
    // Without approval from CanRChecking, the call still answers true, but it shows the usage
    // message and writes nothing.
    EXPECT_TRUE(rc->RunRCHECK(cards, 0));  // no approval yet
    EXPECT_EQ(ui.LastBox().Text,
              "TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\nBefore start \"RunRCHECK\" it is "
              "necessary to start \"CanRChecking\"");
    EXPECT_EQ(Ticks(), 0);
    // A filter on the check field makes the fast selection refuse the query.
    cards->SetFilter("RCHECK = '+'");
    cards->SetFiltered(true);
    EXPECT_FALSE(rc->CanRChecking(cards));
    // A filter of only blanks counts as no filter, even though Filtered stays true.
    cards->SetFilter("  ");
    EXPECT_TRUE(rc->CanRChecking(cards));
    // The schema is broken after approval, so the statement sent names an unknown schema, and the
    // server's text is shown after the component's own message.
    cards->MacroByName("shema").SetValue("NOPE");
    EXPECT_FALSE(rc->RunRCHECK(cards, 0));
    EXPECT_NE(ui.LastBox().Text.find("TRCheckingObject.RunRCHECK: Ошибка при попытке быстрого выделения:\r\n"), std::string::npos);
    EXPECT_NE(ui.LastBox().Text.find("the unknown schema NOPE"), std::string::npos);
}

TEST_F(FastSelection, StatementsLongerThanTheServerTakesAreRefused) {
    std::string head = "SELECT ROWID_QUERY FROM RUV.v_ruv_card WHERE ID_CARD <= 2";
    // Pads the statement with blanks to exactly 3994 characters. The call with one more character
    // is refused and the one at 3994 is accepted; ID_CARD <= 2 then ticks two cards.
    const std::string fits = head + std::string(3994 - head.size(), ' ');
    rc->ObjectsDM->PrepareRCheckList();
    // A refused statement still returns true, ticks nothing and leaves the list stale. It shows
    // the over-buffer message under the could-not-select-all caption.
    EXPECT_TRUE(rc->ObjectsDM->RunRCheckAll("OraQuery1", fits + " ", 0));
    EXPECT_EQ(Ticks(), 0);
    EXPECT_TRUE(rc->ObjectsDM->ListStale);
    EXPECT_EQ(ui.LastBox().Text, TranslateAplText(rstrOverBufferFilter));
    EXPECT_EQ(ui.LastBox().Caption, TranslateAplText(rstrCouldNotSelectAll));
    EXPECT_TRUE(rc->ObjectsDM->RunRCheckAll("OraQuery1", fits, 0));
    EXPECT_EQ(Ticks(), 2);
}

// Makes three records: (1,'+'), (1,'-') and (0,'+'). Filtering who=1 on ticked records therefore
// leaves one record, and ticked records alone give two.
db::TClientDataSet* People(vcl::TComponent* owner) {
    auto* t = vcl::Create<db::TClientDataSet>(owner);
    t->FieldDefs().Add("WHO", db::TFieldType::ftInteger);
    t->FieldDefs().Add("RCHECK", db::TFieldType::ftString, 1);
    t->CreateDataSet();
    t->AppendRecord({1, "+"});
    t->AppendRecord({1, "-"});
    t->AppendRecord({0, "+"});
    return t;
}

TEST(CheckFilters, NarrowToTheTickedRecordsAndPutTheFilterBack) {
    TOwner o;
    auto* t = People(o.c);
    t->SetFilter("who=1");
    t->SetFiltered(true);
    {
        TRcheckFiltrate f(t, t->FieldByName("RCHECK"));
        f.ApplyAndRemember();
        // The check condition is joined to the user's filter with AND, keeping the filter's own
        // text.
        EXPECT_EQ(t->Filter(), "who=1 AND RCHECK='+'");
        EXPECT_EQ(t->RecordCount(), 1);
        f.Restore();
        // Restore gives back the remembered filter, which is stored upper-cased outside literals.
        EXPECT_EQ(t->Filter(), "WHO=1");
        EXPECT_TRUE(t->Filtered());
    }
    t->SetFilter("RCHECK='+'");
    {
        TRcheckFiltrate f(t, t->FieldByName("RCHECK"));
        f.ApplyFilter();  // already names the check field: not narrowed twice
        EXPECT_EQ(t->Filter(), "RCHECK='+'");
    }
    t->SetFiltered(false);
    t->SetFilter("");
    {
        TRcheckFiltrate f(t, t->FieldByName("RCHECK"));
        // An empty filter becomes the check condition alone, which selects the two ticked records.
        f.ApplyAndRemember();
        EXPECT_EQ(t->RecordCount(), 2);
    }  // destroyed: this object changed the filter and nobody since, so it is put back
    EXPECT_FALSE(t->Filtered());
    {
        TRcheckFiltrate f(t, t->FieldByName("RCHECK"));
        f.ApplyAndRemember();
        t->SetFilter("WHO=0");  // somebody else
    }
    EXPECT_EQ(t->Filter(), "WHO=0");
    EXPECT_TRUE(t->Filtered());
    {
        t->SetFilter("rcheck = 'abc' or who = 1");
        TDSFiltrate f(t);
        // The saved filter is upper-cased outside quotes only.
        EXPECT_EQ(f.SavedFilter, "RCHECK = 'abc' OR WHO = 1");  // literals keep their case
    }
    auto* other = People(o.c);
    // A check field that belongs to another data set is refused by an assertion in the
    // constructor.
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { TRcheckFiltrate(t, other->FieldByName("RCHECK")); })
                  .find("uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset"),
              std::string::npos);
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { TDSFiltrate f(nullptr); }).find("uComFunctions.TDSFiltrate.Create: ADataset = nil"),
              std::string::npos);
}

}  // namespace
