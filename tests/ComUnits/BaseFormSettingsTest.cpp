// The e-mail job list and the panel header.
#include "ComUnits/uBaseFormSettings.h"

#include <gtest/gtest.h>

namespace {

// Add's results are checked as 0, 0, 1, and -1 for an empty file; the repeated file is added
// without a check, and Files shows it only once, with the files of an addressee sorted and joined
// by commas.
TEST(FilesForEMail, AddresseesAreSortedAndTheirFilesKeptOnce) {
    TFilesForEMail jobs;
    EXPECT_EQ(jobs.Add("b@x.ru", "/out/b/2.xls"), 0);
    EXPECT_EQ(jobs.Add("a@x.ru", "/out/a/1.xls"), 0);
    EXPECT_EQ(jobs.Add("b@x.ru", "/out/b/1.xls"), 1);
    jobs.Add("b@x.ru", "/out/b/1.xls");
    EXPECT_EQ(jobs.Add("c@x.ru", ""), -1) << "an empty file adds nothing";
    ASSERT_EQ(jobs.Count(), 2);
    EXPECT_EQ(jobs.Addressee(0), "a@x.ru");
    EXPECT_EQ(jobs.Files(1), "/out/b/1.xls,/out/b/2.xls");
    // Indexes out of range are ignored, so the count stays at 2.
    jobs.Delete(5);
    jobs.Delete(-1);
    EXPECT_EQ(jobs.Count(), 2);
    jobs.Delete(0);
    EXPECT_EQ(jobs.Addressee(0), "b@x.ru");
}

TEST(TopControlPanel, TheHeaderFoldsThePanelToItsOwnHeightAndUnfoldsItAgain) {
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> form{vcl::Create<vcl::TForm>(nullptr)};
    auto* panel = new vcl::TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 40, 300, 120);
    panel->SetBevelOuter(vcl::TBevelCut::bvRaised);
    TTopControlPanel* header = CreateTopControlPanel(panel, "Параметры", "Параметры отчета");
    EXPECT_EQ(header->Owner(), form.get());
    EXPECT_TRUE(header->Expanded());
    // The header adds 18 to the panel's 120. Folding leaves less than 30 and no bevel; unfolding
    // restores 138, the top of 40 and the raised bevel, and OnToggle fires once per click.
    EXPECT_EQ(panel->Height(), 138) << "the panel grew by the header";
    EXPECT_EQ(header->ControlButton->Glyph(), kGlyphMinimize);
    int toggles = 0;
    header->OnToggle = vcl::TNotifyEvent::FromFunction([&](rtl::TObject*) { ++toggles; });
    header->ControlButton->Click();
    EXPECT_FALSE(header->Expanded());
    EXPECT_LT(panel->Height(), 30);
    EXPECT_EQ(panel->BevelOuter(), vcl::TBevelCut::bvNone);
    EXPECT_EQ(header->ControlButton->Glyph(), kGlyphRestore);
    header->ControlButton->Click();
    EXPECT_TRUE(header->Expanded());
    EXPECT_EQ(panel->Height(), 138);
    EXPECT_EQ(panel->Top(), 40);
    EXPECT_EQ(panel->BevelOuter(), vcl::TBevelCut::bvRaised);
    EXPECT_EQ(toggles, 2);
}

TEST(TopControlPanel, APanelMustBeGiven) {
    EXPECT_THROW(TTopControlPanel(nullptr, nullptr), rtl::EAssertionFailed);
}

}  // namespace
