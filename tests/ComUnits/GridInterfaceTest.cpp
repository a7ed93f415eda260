// The grid interface over the platform's data grid and a client data set.
#include "ComUnits/uTDBGridInterface_IMPL.h"

#include "db/ClientDataSet.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// The form owns a data set of 30 records, each with RCHECK "-" and a NAME, along with a data
// source and a 300 by 200 grid showing both fields. The grid's interface is reached through the
// list, exactly as GetItem(0) returns it.
class GridInterface : public ::testing::Test {
protected:
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> form{vcl::Create<vcl::TForm>(nullptr)};
    db::TClientDataSet* ds = nullptr;
    db::TDataSource* src = nullptr;
    db::TDBGrid* grid = nullptr;
    TDBIntList list;
    IDBGrid* gi = nullptr;
    vcl::TCheckBox* box = nullptr;  // a control over the grid
    std::vector<bool> seen;         // its visibility as the grid's own procedure saw it

    void SetUp() override {
        ds = new db::TClientDataSet(form.get());
        ds->SetName("Cards");
        ds->FieldDefs().Add("RCHECK", db::TFieldType::ftString, 1);
        ds->FieldDefs().Add("NAME", db::TFieldType::ftString, 20);
        ds->CreateDataSet();
        for (int i = 0; i < 30; ++i) ds->AppendRecord({rtl::Variant(std::string("-")), rtl::Variant("card " + std::to_string(i))});
        src = new db::TDataSource(form.get());
        src->SetDataSet(ds);
        grid = new db::TDBGrid(form.get());
        grid->SetName("Grid1");
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 300, 200);
        grid->SetDataSource(src);
        for (const char* name : {"RCHECK", "NAME"}) grid->Columns()->Add()->SetFieldName(name);
        // The grid's own procedure is saved first so the wrapper can pass each message on.
        // Visibility is recorded before the call, so seen holds the state the grid's own procedure
        // received.
        vcl::TWndMethod inner = grid->WindowProc;
        grid->WindowProc = vcl::TWndMethod::FromFunction([this, inner](vcl::TMessage& m) {
            if (m.Msg == vcl::WM_VSCROLL && box) seen.push_back(box->Visible());
            inner(m);
        });
        list.Add(new TDBGridIntObj(grid));
        gi = list.GetItem(0);
        gi->SetCheckFieldName("RCHECK");
    }
};

TEST_F(GridInterface, ControlsOverTheGridHideWhileItScrollsAndComeBackAfterEachMessage) {
    box = new vcl::TCheckBox(form.get());
    box->SetParent(grid);
    // The thumb position goes in the high word of the message's parameter, alongside the scroll
    // code.
    for (int pos : {3, 6, 9}) grid->Perform(vcl::WM_VSCROLL, vcl::SB_THUMBTRACK | (pos << 16));
    grid->Perform(vcl::WM_VSCROLL, vcl::SB_ENDSCROLL);
    // Each thumb-track message sees the box hidden. The end-of-scroll message sees it visible, and
    // it stays visible afterwards.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true})) << "the end-of-scroll message hides nothing";
    EXPECT_TRUE(box->Visible());
}

TEST_F(GridInterface, StretchingTheLastColumnNeverShrinksItBelowTheMinimum) {
    ASSERT_EQ(gi->GetColumnCount(), 2);
    grid->Columns()->Items(0)->SetWidth(100);
    gi->StretchLastColumn(50);
    // The last column takes what remains of the 300-pixel grid after column 0, the indicator and
    // three more pixels.
    EXPECT_EQ(gi->GetColumnWidth(1), 300 - 100 - db::IndicatorWidth - 2 - 1);
    grid->Columns()->Items(0)->SetWidth(290);
    const int before = gi->GetColumnWidth(1);
    gi->StretchLastColumn(50);
    // With column 0 at 290, the space left is under the 50-pixel minimum, so the width is left
    // unchanged rather than shrunk.
    EXPECT_EQ(gi->GetColumnWidth(1), before);
}

TEST_F(GridInterface, FieldsAndDataSetsAreFoundAndChangesAreToldOnlyWhenTheyChangeSomething) {
    int told = 0;
    gi->SetOnDataSetChange(TDBGridDataSetChangeEvent::FromFunction([&](IDBGrid*, db::TDataSet*) { ++told; }));
    gi->SetDataSet(ds);
    // Setting the data set the grid already shows fires no event; only the change to nullptr below
    // does.
    EXPECT_EQ(told, 0);
    ds->Close();
    ASSERT_NE(gi->GetColumnField(1), nullptr) << "a closed data set answers by field name";
    EXPECT_EQ(gi->GetColumnField(1)->FieldName(), "NAME");
    gi->SetDataSet(nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(gi->GetDataSet(), nullptr);
}

TEST_F(GridInterface, TickingTheCurrentRecordEditsAndPostsIt) {
    ds->First();
    // On a browsing record, ticking edits RCHECK to "+" and posts it, so the data set is back in
    // browse state afterwards.
    gi->SetChecked(true);
    EXPECT_EQ(ds->State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(gi->GetChecked());
    EXPECT_EQ(ds->FieldByName("RCHECK")->GetAsString(), "+");
}

TEST_F(GridInterface, ListItemsWithoutTheInterfaceAreReportedByIndex) {
    auto* other = new db::TDBGrid(form.get());
    list.Add(new TGridInterfaced(other));
    try {
        // The second item wraps a grid without the IDBGrid interface, and the error names its
        // index 1.
        list.GetItem(1);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "TDBIntList.GetItem(1): IDBGrid interface is not obtained");
    }
    // FindByControl finds the interface by its grid, and a null control finds nothing.
    EXPECT_EQ(list.FindByControl(grid), gi);
    EXPECT_EQ(list.FindByControl(nullptr), nullptr);
}

}  // namespace
