// Check marks: reading and writing them by field type, mirroring them to the server's
// tick store, the ticked-records filter, and the record counter's label.
#include "OraUnitsSupport.h"

#include "ComUnits/uChkCount.h"
#include "ComUnits/uComFunctions.h"
#include "db/ClientDataSet.h"
#include "rtl/Files.h"
#include "vcl/StdCtrls.h"

#include <fstream>

namespace {

using namespace oratest;
using namespace servertest;
using namespace oraunits;

// Client data set with the given fields, where strings get size 10 and other types 0. It appends
// rows empty records and moves to the first, so every field starts null and reads unticked.
db::TClientDataSet* Table(vcl::TComponent* owner, std::initializer_list<std::pair<const char*, db::TFieldType>> fields, int rows) {
    auto* t = vcl::Create<db::TClientDataSet>(owner);
    for (const auto& [name, type] : fields) t->FieldDefs().Add(name, type, type == db::TFieldType::ftString ? 10 : 0);
    t->CreateDataSet();
    for (int i = 0; i < rows; ++i) t->AppendRecord({});
    t->First();
    return t;
}

TEST(CheckMarks, AreReadWrittenAndFilteredByFieldType) {
    TOwner o;
    auto* t = Table(o.c, {{"S", db::TFieldType::ftString}, {"I", db::TFieldType::ftInteger}, {"B", db::TFieldType::ftBoolean},
                          {"F", db::TFieldType::ftFloat}, {"D", db::TFieldType::ftDateTime}},
                    1);
    struct Case {
        const char* field;
        std::string ticked, unticked, filter;
    };
    // Each field type stores its own ticked and unticked text. The Boolean field shows True/False
    // but is filtered with B=1, and the string field is filtered by its quoted "+".
    const Case cases[] = {{"S", "+", "-", "S='+'"}, {"I", "1", "0", "I=1"}, {"B", "True", "False", "B=1"}, {"F", "1", "0", "F=1"}};
    for (const Case& c : cases) {
        db::TField* f = t->FieldByName(c.field);
        EXPECT_FALSE(GetCheckFldValue(f)) << c.field;
        SetCheckFldValue(f, true);
        EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);  // edited and posted
        EXPECT_EQ(f->GetAsString(), c.ticked) << c.field;
        EXPECT_TRUE(GetCheckFldValue(f));
        SetCheckFldValue(f, false);
        EXPECT_EQ(f->GetAsString(), c.unticked) << c.field;
        EXPECT_EQ(GetCheckFldFilter(f), c.filter);
    }
    db::TField* d = t->FieldByName("D");
    // DateTime cannot hold a tick: the field stays null and yields no filter.
    SetCheckFldValue(d, true);  // a type that cannot be ticked
    EXPECT_TRUE(d->IsNull());
    EXPECT_EQ(GetCheckFldFilter(d), "");
    t->Edit();  // a record being edited keeps being edited
    SetCheckFldValue(t->FieldByName("S"), true);
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    // Posted so the data set is back in browse for the rest of the test.
    t->Post();
    // A nil field raises EAssertionFailed naming TBaseForm and the argument, both on reading and
    // on writing.
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([] { GetCheckFldValue(nullptr); }).find("TBaseForm.GetCheckFldValue: pFld=nil"),
              std::string::npos);
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([] { SetCheckFldValue(nullptr, true); }).find("TBaseForm.SetCheckFldValue: pFld=nil"),
              std::string::npos);
    // A blank first filter, even spaces only, yields the second alone; otherwise the two are
    // joined with " AND ".
    EXPECT_EQ(AndFilter("  ", "RCHECK='+'"), "RCHECK='+'");
    EXPECT_EQ(AndFilter("WHO=1", "RCHECK='+'"), "WHO=1 AND RCHECK='+'");
}

// The query joins cards to the tick store on the service GUID, the query name and ROWID_QUERY with
// outer joins, so RCHECK is "+" exactly for cards with a stored row.
struct CardTicks : ::testing::Test {
    vcl::TScriptedUI ui;
    TOwner o;
    ora::TOraSession* s = Session(o.c);
    ora::TOraQuery* q = nullptr;
    void SetUp() override {
        q = Query(o.c, s, "OraQuery1",
                  "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CRD.* FROM &shema.v_ruv_card CRD ,"
                  " &SHEMA.X$ORDER_LINES_REPORT X WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND &NAME_QUERY = X.NAME_QUERY(+)"
                  " AND CRD.ROWID_QUERY = X.ROWID_QUERY(+) ORDER BY NAME");
        q->MacroByName("shema").SetValue("RUV");
        q->MacroByName("GUID_SERVICE").SetAsString(kServiceId);
        q->MacroByName("NAME_QUERY").SetAsString("OraQuery1");
        q->SetLocalUpdate(true);
        q->Open();
    }
    // Counts stored ticks for this query name only.
    long long Stored() { return Count(s, "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\" WHERE NAME_QUERY = 'OraQuery1'"); }
};

TEST_F(CardTicks, EveryChangeIsMirroredToTheStoreAndSurvivesARequery) {
    db::TField* check = q->FieldByName("RCHECK");
    SetCheckFldValue(check, true);
    EXPECT_EQ(Stored(), 1);
    SetCheckFldValue(check, true);  // already ticked: nothing, no call
    EXPECT_EQ(Stored(), 1);
    q->Next();
    // The second card is ticked too. After the reopen, the NAME order puts the first card first
    // again, and the join reads its tick back as "+"; unticking it deletes its row, taking the
    // count from 2 to 1.
    SetCheckFldValue(q->FieldByName("RCHECK"), true);
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    SetCheckFldValue(q->FieldByName("RCHECK"), false);
    EXPECT_EQ(Stored(), 1);
    // No step shows a message box.
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(CardTicks, WithoutStoreSelectOnlyTheLocalRecordChanges) {
    // Settings.ini beside the host executable with StoreSelect=0 turns mirroring off. The file is
    // removed right after the call, before any assertion, so a failing check cannot leave it for
    // other tests.
    const std::string ini = rtl::HostExeFolder() + "Settings.ini";
    {
        std::ofstream f(ini);
        f << "[COM_SETTINGS]\nStoreSelect=0\n";
    }
    SetCheckFldValue(q->FieldByName("RCHECK"), true);
    std::filesystem::remove(ini);
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    EXPECT_EQ(Stored(), 0);
}

TEST_F(CardTicks, AStoreThatFailsIsReportedAndTheLocalTickStays) {
    q->MacroByName("shema").SetValue("NOPE");  // the package is looked for in a schema that does not exist
    SetCheckFldValue(q->FieldByName("RCHECK"), true);
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    // The failure is reported in exactly one box, whose text names the package call, the server
    // error and the setting that turns storing off; nothing is stored.
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Caption, "Error");
    EXPECT_EQ(ui.LastBox().Text,
              "uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT:\r\n"
              "NOPE.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT: the schema NOPE does not exist\r\n"
              "\"Settings.ini\": [COM_SETTINGS] StoreSelect=1");
    EXPECT_EQ(Stored(), 0);
}

// Two labels stand for grids with hints. FindGrid maps each data set to its label and anything
// else to nullptr.
struct Counter : ::testing::Test {
    TOwner o;
    vcl::TLabel* clientsGrid = vcl::Create<vcl::TLabel>(o.c);
    vcl::TLabel* cardsGrid = vcl::Create<vcl::TLabel>(o.c);
    vcl::TLabel* label = vcl::Create<vcl::TLabel>(o.c);
    // 12 clients and 3 cards give the counts the label shows.
    db::TClientDataSet* clients = Table(o.c, {{"ID", db::TFieldType::ftInteger}}, 12);
    db::TClientDataSet* cards = Table(o.c, {{"NAME", db::TFieldType::ftInteger}}, 3);
    std::vector<std::pair<db::TDataSet*, int>> updates;
    vcl::TControl* FindGrid(db::TDataSet* ds) {
        if (ds == clients) return clientsGrid;
        if (ds == cards) return cardsGrid;
        return nullptr;
    }
    void SetUp() override {
        clientsGrid->SetHint("Клиенты");
        cardsGrid->SetHint("Карты клиентов");
    }
};

TEST_F(Counter, ShowsTheActiveDataSetsCountAndItsDetails) {
    TChkStateList list(TFindGridEvent(this, &Counter::FindGrid), o.c);
    list.SetOnUpdate(TChkStateChangedEvent::FromFunction([&](db::TDataSet* ds, int k) { updates.emplace_back(ds, k); }));
    int ownRefresh = 0;
    // The data set's own AfterRefresh is assigned before Add, so the list finds it already in
    // place.
    clients->AfterRefresh = db::TDataSetNotifyEvent::FromFunction([&](db::TDataSet*) { ++ownRefresh; });
    list.Add(clients);
    list.Add(cards);
    // The first data set added becomes the active one.
    EXPECT_EQ(list.ActiveItem(), list.FindItem(clients));
    list.SetCountLabel(label);
    EXPECT_EQ(label->Caption(), " " + rtl::Format(TranslateAplText(rstr_fmtmsg_ReadDBRecords), {"12"}));
    EXPECT_EQ(label->Hint(), "Клиенты");
    EXPECT_TRUE(label->ShowHint());
    list.SetChildDS(clients, cards);
    // Once cards is the child of clients, the caption shows "12 (3)" and the hint joins both
    // grids' hints.
    EXPECT_EQ(label->Caption(), " " + rtl::Format(TranslateAplText(rstr_fmtmsg_ReadDBRecords), {"12 (3)"}));
    EXPECT_EQ(label->Hint(), "Клиенты (Карты клиентов)");
    // The data set's own handler is called first, then the counter follows the new count.
    updates.clear();
    clients->Refresh();
    EXPECT_EQ(ownRefresh, 1);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().first, clients);
    EXPECT_EQ(updates.back().second, 0);
    list.SetActive(cards);  // no grid finds a master for it: the cards alone
    EXPECT_EQ(label->Caption(), " " + rtl::Format(TranslateAplText(rstr_fmtmsg_ReadDBRecords), {"3"}));
}

TEST_F(Counter, RefusesMissingPartsWithItsAssertions) {
    // The constructor refuses an empty event.
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([] { TChkStateList(TFindGridEvent(), nullptr); }).find("pEvent=nil"), std::string::npos);
    TChkStateList list(TFindGridEvent(this, &Counter::FindGrid), o.c);
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { list.SetCountLabel(nullptr); }).find("Value=nil"), std::string::npos);
    // Clients was never added to this list, so SetChildDS fails, and the name set here appears in
    // the message.
    clients->SetName("Clients");
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { list.SetChildDS(clients, cards); })
                  .find("TChkStateList.SetChildDS:\rMasterDS.Name=Clients - not found"),
              std::string::npos);
    list.UpdateState();  // an empty list does nothing
}

}  // namespace
