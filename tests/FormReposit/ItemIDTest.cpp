// Item identity lists: captions and texts, duplicate detection by value and by hash, the
// comma texts for the server in any locale, and collecting items from data sets.
#include "OraUnitsSupport.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uItemID.h"
#include "db/ClientDataSet.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/FormatSettings.h"
#include "vcl/ScriptedUI.h"

namespace {

using namespace oratest;

TEST(ItemID, CaptionsAndTexts) {
    TDBItem numeric("X", 12);
    EXPECT_EQ(numeric.GetCaption(), "[12] X");
    numeric.Caption = "own";
    EXPECT_EQ(numeric.GetCaption(), "own");
    TDBItem pair(rtl::VarArrayOf({rtl::Variant(12), rtl::Variant("ABC")}), "N");
    EXPECT_EQ(pair.GetText(), "[12 ABC ] N");
    EXPECT_EQ(pair.GetCaption(), "N");
    TDBItem all;
    EXPECT_TRUE(all.IsAll);
    EXPECT_EQ(all.GetID(), -1);
    TDBItem empty(rtl::VarArrayOf({}));
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { empty.GetID(); }), "TDBItem.GetID: no elements in array");
    vcl::TScriptedUI ui;
    TDBItem scalar(rtl::Variant(5));
    EXPECT_EQ(ui.LastBox().Text, "TDBItem.Create(const mas: Variant): \r mas is not an array");
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { scalar.GetID(); }), "TDBItem.GetID: Param is not array");
}

TEST(ItemID, ListsRefuseDuplicatesByValueOrByHash) {
    EXPECT_EQ(DBItemHash(rtl::Variant()), 0xFFFFFFFFu);
    std::vector<rtl::Variant> digits;
    for (char c = '1'; c <= '9'; ++c) digits.emplace_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(DBItemHash(rtl::VarArrayOf(digits)), 0x340BC6D9u);  // the complement of the standard CRC-32
    // A text hashes as UTF-16; the same text always gives the same hash.
    EXPECT_EQ(DBItemHash(rtl::VarArrayOf({rtl::Variant("карта")})), DBItemHash(rtl::VarArrayOf({rtl::Variant("карта")})));
    TDBItemList list;
    EXPECT_TRUE(list.Add(new TDBItem("a", 1)));
    auto* again = new TDBItem("b", 1);
    EXPECT_FALSE(list.Add(again));  // the caller keeps the rejected item
    delete again;
    EXPECT_EQ(list.Count(), 1);
    TDBItemListEx ex;
    TDBItem fresh("c", 2);
    EXPECT_FALSE(ex.Contains(&fresh));
    EXPECT_TRUE(ex.Contains(&fresh));  // asking records the hash
    ex.Clear();
    EXPECT_EQ(ex.Hashes.Count(), 0);
    TCardinalList grow;
    std::vector<int> capacities;
    for (std::uint32_t v = 0; v < 100; ++v) {
        int at = 0;
        grow.Add(v * 7919 % 1000, at);
        if (capacities.empty() || capacities.back() != grow.Capacity()) capacities.push_back(grow.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    for (int i = 1; i < grow.Count(); ++i) EXPECT_LT(grow.Values(i - 1), grow.Values(i));
}

// A card number has sixteen digits, one more than the general number form keeps: every
// text that carries an identity to the server or the operator keeps them all.
TEST(ItemID, CardNumbersKeepAllTheirDigits) {
    const double card = 7826010000000017.0;
    TDBItem item("Иванов", card);
    EXPECT_EQ(item.GetCaption(), "[7826010000000017] Иванов");
    TDBItem pair(rtl::VarArrayOf({rtl::Variant(card), rtl::Variant("ABC")}), "N");
    EXPECT_EQ(pair.GetText(), "[7826010000000017 ABC ] N");
    TDBItemList list;
    list.Add(new TDBItem(rtl::VarArrayOf({rtl::Variant(card), rtl::Variant(7826010000000018.0)}), "A"));
    list.Add(new TDBItem(rtl::VarArrayOf({rtl::Variant(-3.0), rtl::Variant(0.25)}), "B"));
    EXPECT_EQ(list.GetIDList(), "7826010000000017,-3");
    EXPECT_EQ(list.GetsParamList(1), "7826010000000018,0.25");
}

TEST(ItemID, CommaTextsUseAPointWhateverTheLocale) {
    TDBItemList list;
    list.Add(new TDBItem(rtl::VarArrayOf({rtl::Variant(5), rtl::Variant("A")})));
    list.Add(new TDBItem(rtl::VarArrayOf({rtl::Variant(7.5), rtl::Variant("B")})));
    rtl::TFormatSettings& fs = rtl::FormatSettings();
    const auto saved = fs.DecimalSeparator;
    fs.DecimalSeparator = ",";
    EXPECT_EQ(list.GetsParamList(1), "A,B");
    EXPECT_EQ(list.GetsParamList(0), "5,7.5");
    EXPECT_EQ(list.GetIDList(), "5,7.5");
    EXPECT_EQ(fs.DecimalSeparator, ",");
    fs.DecimalSeparator = saved;
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { list.GetsParamList(2); }).find("TDBItemList.GetsParamList: Incorrect index ind = 2"),
              std::string::npos);
}

db::TClientDataSet* Table(vcl::TComponent* owner, const char* key, const std::vector<std::pair<int, int>>& rows) {
    auto* t = vcl::Create<db::TClientDataSet>(owner);
    t->FieldDefs().Add(key, db::TFieldType::ftInteger);
    t->FieldDefs().Add("NAME", db::TFieldType::ftInteger);
    t->CreateDataSet();
    for (const auto& [k, n] : rows) t->AppendRecord({rtl::Variant(k), rtl::Variant(n)});
    t->First();
    return t;
}

// The loading window of a list closes once the list is made, and a cancel pressed in it
// ends the loading even when the list is too short for a step on the way.
TEST(ItemID, TheLoadingWindowClosesWithTheLoadingAndHearsACancel) {
    vcl::TScriptedUI ui;
    TOwner o;
    auto creation = [](db::TDataSet* ds) { return new TDBItem("card", ds->FieldByName("NAME")->GetAsFloat()); };
    auto* cards = Table(o.c, "ID", {{1, 100}, {2, 200}, {3, 300}});
    TDBItemList list;
    list.DBItemOfDataSet(cards, creation);
    ASSERT_EQ(ui.Progresses().size(), 1u);
    EXPECT_TRUE(ui.Progresses()[0].Closed) << "the window stayed open after the loading";
    EXPECT_EQ(ui.Progresses()[0].Texts.back(), TranslateAplText(rstr_act_DataCounting) + ": 3");

    ui.CancelProgressAtStep(1);
    TDBItemList cancelled;
    bool broken = false;
    try {
        cancelled.DBItemOfDataSet(cards, creation);
    } catch (const std::exception& e) {
        broken = IsUserBreak(e);
    }
    EXPECT_TRUE(broken) << "the cancel was not heard";
    EXPECT_TRUE(ui.Progresses().back().Closed);
}

TEST(ItemID, CollectsTheRecordsOfADataSetAndTheDetailsOfGroupsOnce) {
    vcl::TScriptedUI ui;
    TOwner o;
    auto creation = [](db::TDataSet* ds) { return new TDBItem("card", ds->FieldByName("NAME")->GetAsFloat()); };
    auto* cards = Table(o.c, "ID", {{1, 100}, {2, 200}, {3, 300}});
    cards->SetRecNo(2);
    TDBItemList list;
    list.DBItemOfDataSet(cards, creation);
    EXPECT_EQ(list.GetIDList(), "100,200,300");
    EXPECT_EQ(list.CurrentItem->GetID(), 200);
    EXPECT_EQ(cards->RecNo(), 2);
    // Two groups that share card 500: it is listed once.
    auto* groups = Table(o.c, "ID_GROUP", {{1, 0}, {2, 0}});
    auto* source = vcl::Create<db::TDataSource>(o.c);
    source->SetDataSet(groups);
    auto* items = Table(o.c, "ID_GROUP", {{1, 400}, {1, 500}, {2, 500}, {2, 600}});
    items->SetIndexFieldNames("ID_GROUP");
    items->SetMasterSource(source);
    items->SetMasterFields("ID_GROUP");
    TDBItemList grouped;
    grouped.DBItemsOfGroup(groups, items, "NAME", creation);
    EXPECT_EQ(grouped.GetIDList(), "400,500,600");
    EXPECT_EQ(groups->RecNo(), 1);
    TDBItemList all;
    all.DBItemsOfGroup(groups, items, "", creation);  // no key: nothing is filtered out
    EXPECT_EQ(all.Count(), 4);
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { grouped.DBItemsOfGroup(groups, items, "NOPE", creation); })
                  .find("TDBItem.DBItemsOfGroup: field"),
              std::string::npos);
    EXPECT_NE(ErrorOf<rtl::EAssertionFailed>([&] { grouped.DBItemOfDataSet(nullptr, creation); })
                  .find("TDBItem.DBItemOfDataSet: AInDataSet = nil"),
              std::string::npos);
}

}  // namespace
