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

}  // namespace
