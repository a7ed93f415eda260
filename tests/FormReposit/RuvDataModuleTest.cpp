// The server list transfer module on the demo database: what lands in the temporary list
// table, the clean-ups, and the refusals.
#include "VURovavu/RUV_FormReposit/uRuv_ComDataModule.h"

#include "ServerTestSupport.h"
#include "res/Ucomresources.h"
#include "vcl/ScriptedUI.h"

#include <gtest/gtest.h>

namespace {

class RuvDataModule : public ::testing::Test {
protected:
    vcl::TScriptedUI ui;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    ora::TOraSession* session = servertest::Session(owner.get());
    TRuv_DataModule* dm = vcl::Create<TRuv_DataModule>(owner.get(), session, std::string("RUV"));

    long long Rows(const std::string& dataType) {
        return servertest::Count(session, "SELECT COUNT(*) FROM \"X$ARRAY\" WHERE DATA_TYPE = '" + dataType + "'");
    }
    static TDBItem* Card(double id, double client) {
        auto* item = new TDBItem(rtl::Variant::Array({rtl::Variant(id), rtl::Variant(client)}), "card");
        return item;
    }
    // One row of the temporary list as the database holds it.
    struct TListRow {
        std::string Find;
        std::string SubIdType;  // the storage class of SUB_ID: "null", "real", "integer", "text"
        double SubId = 0;
    };
    std::vector<TListRow> ListRows(const std::string& dataType) {
        auto st = session->Connection().Prepare(
            "SELECT FIELD_FOR_FIND, typeof(SUB_ID), SUB_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?1 ORDER BY rowid");
        st->Bind(1, rtl::Variant(dataType));
        std::vector<TListRow> rows;
        while (st->Step())
            rows.push_back({std::string(st->ColumnText(0)), std::string(st->ColumnText(1)), st->ColumnFloat(2)});
        return rows;
    }
    // Deletes of the data type's rows fail in the database from now on, until Release.
    void HoldRows(const std::string& dataType) {
        session->Connection().Execute(
            "CREATE TEMP TRIGGER HOLD_ROWS BEFORE DELETE ON \"X$ARRAY\" WHEN OLD.DATA_TYPE = '" + dataType +
            "' BEGIN SELECT RAISE(ABORT, 'the rows are held'); END;");
    }
    void Release() { session->Connection().Execute("DROP TRIGGER HOLD_ROWS;"); }
};

TEST_F(RuvDataModule, TheSiteKeysAndOwnershipCodesComeFromTheServersParameters) {
    EXPECT_EQ(dm->dtCARD, "CARD");
    EXPECT_EQ(dm->GetPOSKindValue("int_em"), dm->GetPOSKindValue("INT_EM"));
    EXPECT_EQ(dm->GetPOSKindValue("INT_EM"), "INT_EM");
    EXPECT_EQ(dm->GetPOSKindValue("ALL_EM"), "ALL");
}

TEST_F(RuvDataModule, CardsAreSentWithTheirClientsAndClearedInTheOrderSent) {
    TDBItemList cards;
    cards.PosSubParam = 1;
    cards.Add(Card(1, 10));
    cards.Add(Card(2, 20));
    ASSERT_TRUE(dm->ToSendBaseCardList(&cards, true));
    EXPECT_EQ(Rows(dm->dtCARD), 2) << "a list that is not empty restricts, whatever the flag";
    EXPECT_EQ(servertest::Count(session, "SELECT SUB_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'CARD' AND ID = 2"), 20);
    TDBItemList services;
    ASSERT_TRUE(dm->ToSendServiceList(&services, true));
    EXPECT_GT(Rows(dm->dtSERVICE), 0) << "an empty list with the flag sends every service";
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtCARD, dm->dtSERVICE}));
    dm->RunCleanups();
    EXPECT_EQ(Rows(dm->dtCARD), 0);
    EXPECT_EQ(Rows(dm->dtSERVICE), 0);
    EXPECT_TRUE(dm->CleanupList().empty());
}

TEST_F(RuvDataModule, AnEmptyListWithoutTheFlagIsRefusedWithAWarning) {
    TDBItemList none;
    EXPECT_FALSE(dm->ToSendBasePOSList(&none, false));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, TranslateAplText(rstr_NotSelectPOS) + "!");
    EXPECT_EQ(ui.LastBox().Caption, TranslateAplText(rstr_IncorrectParams));
    EXPECT_TRUE(dm->CleanupList().empty());
    TDBItemList cards;
    cards.Add(Card(1, 10));
    EXPECT_THROW(dm->ToSendBaseCardList(&cards, false), rtl::EAssertionFailed) << "the client's position is missing";
}

// A typed service list is cleared by its caller, who clears its type beforehand (taking a
// pending step of that type off the list); one card goes as a list of its own; freeing
// the module clears what is still on the server.
TEST_F(RuvDataModule, TypedListsAreClearedByTheirCallerAndTheRestWhenTheModuleGoes) {
    TDBItemList services;
    ASSERT_TRUE(dm->ToSendServiceList(&services, true));
    ASSERT_TRUE(dm->ToSendSchemeList(&services, true));
    dm->ClearDataType(dm->dtSERVICE);
    EXPECT_EQ(Rows(dm->dtSERVICE), 0);
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtSHEM}));
    ASSERT_TRUE(dm->ToSendServiceListOfType(&services, true, "OIL"));
    EXPECT_GT(Rows("OIL"), 0);
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtSHEM})) << "the typed list registers no step";
    std::unique_ptr<TDBItem> card(Card(7, 70));
    ASSERT_TRUE(dm->ToSendBaseCardList(card.get(), false));
    EXPECT_EQ(servertest::Count(session, "SELECT SUB_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'CARD' AND ID = 7"), 70);
    EXPECT_THROW(dm->ToSendBaseCardList(static_cast<const TDBItem*>(nullptr), true), rtl::EAssertionFailed);
    const std::string shem = dm->dtSHEM, cardType = dm->dtCARD;
    EXPECT_GT(Rows(shem), 0);
    rtl::TObject::Free(dm);
    dm = nullptr;
    EXPECT_EQ(Rows(shem), 0);
    EXPECT_EQ(Rows(cardType), 0);
    EXPECT_GT(Rows("OIL"), 0) << "the typed list is its caller's to clear";
    EXPECT_TRUE(ui.Boxes().empty()) << ui.LastBox().Text;
}

// The selection dialogs give their items no search text: the server then finds an item by
// its identity, printed with every digit (a card number has sixteen).
TEST_F(RuvDataModule, AnItemWithoutSearchTextIsFoundByItsIdentity) {
    TDBItemList services;
    services.Add(new TDBItem(rtl::VarArrayOf({5.0}), "Бензин"));
    auto* coded = new TDBItem(rtl::VarArrayOf({6.0}), "Масло");
    coded->FindText = "OIL-6";
    services.Add(coded);
    ASSERT_TRUE(dm->ToSendServiceList(&services, false));
    const auto rows = ListRows(dm->dtSERVICE);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Find, "5");
    EXPECT_EQ(rows[1].Find, "OIL-6") << "a search text of its own is kept";

    TDBItemList cards;
    cards.PosSubParam = 1;
    cards.Add(Card(7826010000000123.0, 10));
    ASSERT_TRUE(dm->ToSendBaseCardList(&cards, false));
    const auto card = ListRows(dm->dtCARD);
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0].Find, "7826010000000123");
}

// SUB_ID is a number: an element there that is no number leaves it null, also after an
// item that had one.
TEST_F(RuvDataModule, OnlyANumericElementIsSentAsTheSubIdentity) {
    TDBItemList points;
    points.PosSubParam = 2;
    points.Add(new TDBItem(rtl::VarArrayOf({1.0, 1.0, 30.0, std::string("АЗС 1")}), "АЗС 1"));
    points.Add(new TDBItem(rtl::VarArrayOf({2.0, 1.0, std::string("нет отдела"), std::string("АЗС 2")}), "АЗС 2"));
    points.Add(new TDBItem(rtl::VarArrayOf({3.0, 1.0}), "АЗС 3"));
    ASSERT_TRUE(dm->ToSendBasePOSList(&points, false));
    const auto rows = ListRows(dm->dtPOS);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].SubIdType, "integer") << "a whole number in a numeric column";
    EXPECT_EQ(rows[0].SubId, 30.0);
    EXPECT_EQ(rows[1].SubIdType, "null") << "a text element";
    EXPECT_EQ(rows[2].SubIdType, "null") << "an identity too short to have the element";
}

// A clear that fails leaves its rows on the server and its step pending: the steps after
// it still run, the error reaches the caller, and the next clean-up tries it again.
TEST_F(RuvDataModule, AClearThatFailsStaysPendingAndIsTriedAgain) {
    TDBItemList cards, services;
    cards.PosSubParam = 1;
    cards.Add(Card(1, 10));
    ASSERT_TRUE(dm->ToSendBaseCardList(&cards, false));
    ASSERT_TRUE(dm->ToSendServiceList(&services, true));
    HoldRows(dm->dtCARD);
    EXPECT_THROW(dm->RunCleanups(), std::exception);
    EXPECT_EQ(Rows(dm->dtSERVICE), 0) << "the step after the failed one ran";
    EXPECT_EQ(Rows(dm->dtCARD), 1);
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtCARD}));
    EXPECT_THROW(dm->RunCleanups(), std::exception);
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtCARD})) << "still failing, still pending";
    EXPECT_THROW(dm->ClearDataType(dm->dtCARD), std::exception);
    EXPECT_EQ(dm->CleanupList(), (std::deque<std::string>{dm->dtCARD}));
    Release();
    dm->RunCleanups();
    EXPECT_EQ(Rows(dm->dtCARD), 0);
    EXPECT_TRUE(dm->CleanupList().empty());
}

// Freeing the module tries a failed clear once more; one that fails then is shown, and
// the module goes all the same.
TEST_F(RuvDataModule, FreeingTheModuleRetriesAFailedClearAndNeverRaises) {
    TDBItemList cards;
    cards.PosSubParam = 1;
    cards.Add(Card(1, 10));
    ASSERT_TRUE(dm->ToSendBaseCardList(&cards, false));
    const std::string cardType = dm->dtCARD;
    HoldRows(cardType);
    EXPECT_THROW(dm->RunCleanups(), std::exception);
    Release();
    rtl::TObject::Free(dm);
    dm = nullptr;
    EXPECT_EQ(Rows(cardType), 0);
    EXPECT_TRUE(ui.Boxes().empty()) << ui.LastBox().Text;

    auto* second = vcl::Create<TRuv_DataModule>(owner.get(), session, std::string("RUV"));
    ASSERT_TRUE(second->ToSendBaseCardList(&cards, false));
    HoldRows(cardType);
    EXPECT_NO_THROW(rtl::TObject::Free(second));
    Release();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_NE(ui.LastBox().Text.find("the rows are held"), std::string::npos) << ui.LastBox().Text;
    EXPECT_EQ(Rows(cardType), 1) << "nothing is left to try it again";
}

}  // namespace
