// The workbook model: row and column operations keep styles, merges, sizes and formula
// references right; formulas compute their cached values; cells take values as the
// automation interface writes them.
#include "xl/BiffFormula.h"
#include "xl/Workbook.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using xl::TRange;
using xl::TShift;

struct ShiftCase {
    const char* Formula;
    TShift Shift;
    const char* Expected;
};

TEST(FormulaReferences, MoveAsTheSpreadsheetMovesThem) {
    const ShiftCase cases[] = {
        {"SUM(B5:B9)", {true, 3, 2}, "SUM(B7:B11)"},          // inserted above: moves
        {"SUM(B5:B9)", {true, 7, 2}, "SUM(B5:B11)"},          // inserted inside: widens
        {"SUM(B5:B9)", {true, 10, 2}, "SUM(B5:B9)"},          // below: stays
        {"$B$5*2", {true, 5, 1}, "$B$6*2"},                   // absolute references move too
        {"SUM(B5:B9)", {true, 6, -2}, "SUM(B5:B7)"},          // deleted inside: shrinks
        {"SUM(B5:B9)", {true, 4, -2}, "SUM(B4:B7)"},          // deleted across the top
        {"SUM(B5:B9)", {true, 5, -5}, "SUM(#REF!)"},          // all of it deleted
        {"B5+C1", {true, 5, -1}, "#REF!+C1"},
        {"B5+\"B5\"", {true, 1, 1}, "B6+\"B5\""},             // texts are not references
        {"Data!A1+A1", {true, 1, 1}, "Data!A1+A2"},           // another sheet's reference stays
        {"SUM(C1:E1)", {false, 4, 1}, "SUM(C1:F1)"},
        {"SUM(C1:E1)", {false, 3, -1}, "SUM(C1:D1)"},
        {"F1", {false, 2, -2}, "D1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xl::ShiftFormula(c.Formula, c.Shift, true, "Sheet1"), c.Expected) << c.Formula;
    EXPECT_EQ(xl::ShiftFormula("Data!A1+A1", {true, 1, 1}, false, "Data"), "Data!A2+A1");
    EXPECT_EQ(xl::OffsetFormula("A1*$B$1+B$2+$C3", 2, 1), "B3*$B$1+C$2+$C5");
    EXPECT_EQ(xl::OffsetFormula("A1", -1, 0), "#REF!");
    EXPECT_THROW(xl::TokenizeFormula("SUM(\"open"), rtl::EConvertError);
}

class SheetTest : public ::testing::Test {
protected:
    xl::TWorkbook book;
    xl::TSheet* s = book.AddSheet("Sheet1");
    xl::TSheet* other = book.AddSheet("Other");
    std::uint32_t bold = [this] {
        xl::TStyle st;
        st.Font.Bold = true;
        return book.Styles().Add(st);
    }();

    // Rows 2..4 hold 1, 2, 3 in column B, a styled row 3 with a height and a merge, and
    // a total under them; the other sheet refers to the total.
    void SetUp() override {
        for (int r = 2; r <= 4; ++r) s->SetNumber(r, 2, r - 1);
        s->SetStyle(3, 2, bold);
        s->SetRowHeight(3, 30);
        s->Merge(TRange::Parse("C3:D3"));
        s->SetFormula(5, 2, "SUM(B2:B4)");
        other->SetFormula(1, 1, "Sheet1!B5*2");
    }
};

TEST_F(SheetTest, InsertingRowsMovesCellsStylesHeightsMergesAndReferences) {
    s->InsertRows(3, 2);
    EXPECT_EQ(s->Value(2, 2).AsDouble(), 1);
    EXPECT_TRUE(s->Value(3, 2).IsEmpty());
    EXPECT_EQ(s->Value(5, 2).AsDouble(), 2);
    EXPECT_EQ(s->StyleAt(5, 2), bold);
    EXPECT_EQ(s->RowHeight(5), 30);
    EXPECT_EQ(s->Merges(), std::vector<TRange>{TRange::Parse("C5:D5")});
    EXPECT_EQ(s->Formula(7, 2), "=SUM(B2:B6)");
    EXPECT_EQ(other->Formula(1, 1), "=Sheet1!B7*2");
}

TEST_F(SheetTest, DeletingRowsShrinksRangesAndBreaksReferencesToDeletedCells) {
    s->SetFormula(6, 2, "B3*10");
    s->DeleteRows(3, 1);
    EXPECT_EQ(s->Value(3, 2).AsDouble(), 3);
    EXPECT_TRUE(s->Merges().empty());
    EXPECT_EQ(s->RowHeight(3), -1);
    EXPECT_EQ(s->Formula(4, 2), "=SUM(B2:B3)");
    EXPECT_EQ(s->Formula(5, 2), "=#REF!*10");
    s->Recalculate();
    EXPECT_EQ(s->Value(4, 2).AsDouble(), 4);
    EXPECT_EQ(s->Value(5, 2).AsString(), "#REF!");
}

TEST_F(SheetTest, CopiedRowsKeepStylesHeightsAndMergesAndMoveRelativeReferences) {
    s->SetFormula(3, 5, "B3*$B$2");
    s->CopyRows(3, 1, 6, 2);  // two copies of row 3 before row 6
    for (int r : {6, 7}) {
        EXPECT_EQ(s->Value(r, 2).AsDouble(), 2);
        EXPECT_EQ(s->StyleAt(r, 2), bold);
        EXPECT_EQ(s->RowHeight(r), 30);
        EXPECT_EQ(s->Formula(r, 5), "=B" + std::to_string(r) + "*$B$2");
    }
    EXPECT_EQ(s->Merges().size(), 3u);
    EXPECT_EQ(s->Formula(5, 2), "=SUM(B2:B4)");  // the copies went in below the total
    // Copying a block above itself moves the source down first.
    s->CopyRows(2, 1, 1);
    EXPECT_EQ(s->Value(1, 2).AsDouble(), 1);
    EXPECT_EQ(s->Formula(6, 2), "=SUM(B3:B5)");
}

TEST_F(SheetTest, ColumnsMoveWithWidthsAndReferences) {
    s->SetColumnWidth(2, 15);
    s->SetColumnWidth(3, 0);
    EXPECT_TRUE(s->ColumnHidden(3));
    s->InsertColumns(1, 1);
    EXPECT_EQ(s->ColumnWidth(3), 15);
    EXPECT_TRUE(s->ColumnHidden(4));
    EXPECT_EQ(s->Formula(5, 3), "=SUM(C2:C4)");
    EXPECT_EQ(s->Merges(), std::vector<TRange>{TRange::Parse("D3:E3")});
    s->DeleteColumns(3, 1);
    EXPECT_EQ(s->Formula(5, 3), "");
    EXPECT_EQ(other->Formula(1, 1), "=Sheet1!#REF!*2");
    EXPECT_EQ(s->Merges(), std::vector<TRange>{TRange::Parse("C3:D3")});
    s->CopyColumns(3, 1, 6);
    EXPECT_EQ(s->Merges().size(), 1u);  // a merge wider than the copied column is not copied
}

TEST_F(SheetTest, FormulasComputeCachedValuesAndSubtotalsSkipNestedSubtotals) {
    s->SetFormula(6, 2, "SUBTOTAL(9,B2:B3)");
    s->SetFormula(7, 2, "SUBTOTAL(9,B2:B6)");  // B5 is a SUM, not a SUBTOTAL: counted; B6 skipped
    s->SetFormula(8, 2, "AVERAGE(B2:B4)&\" avg\"");
    s->SetFormula(9, 2, "B2/0");
    s->SetFormula(10, 2, "B10+1");
    s->SetFormula(11, 2, "IF(B5>5,\"big\",\"small\")");
    s->SetFormula(12, 2, "UNKNOWN(B2)");
    s->SetFormula(13, 2, "ROUND(B7/7,2)+MAX(B2:B4)-MIN(B2:B4)+COUNT(B2:B9)");
    s->Recalculate();
    EXPECT_EQ(s->Value(5, 2).AsDouble(), 6);
    EXPECT_EQ(s->Value(6, 2).AsDouble(), 3);
    EXPECT_EQ(s->Value(7, 2).AsDouble(), 12);
    EXPECT_EQ(s->Value(8, 2).AsString(), "2 avg");
    EXPECT_EQ(s->Value(9, 2).AsString(), "#DIV/0!");
    EXPECT_EQ(s->Value(10, 2).AsString(), "#REF!");
    EXPECT_EQ(s->Value(11, 2).AsString(), "big");
    EXPECT_TRUE(s->Value(12, 2).IsEmpty());
    EXPECT_DOUBLE_EQ(s->Value(13, 2).AsDouble(), 1.71 + 3 - 1 + 6);  // COUNT takes numbers only
}

// A template's formula is text from anywhere: nesting deep enough to exhaust the stack is
// refused with the reason, as is a formula longer than the spreadsheet program keeps; the
// deepest and longest it keeps still compute.
TEST_F(SheetTest, FormulasNestedTooDeepOrTooLongAreRefusedNotFollowedDown) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string Formula;
        const char* Reason;  // null: taken
    } cases[] = {
        {repeat("(", 100000) + "1" + repeat(")", 100000), "longer than 8192 characters"},
        {repeat("(", 4000) + "1" + repeat(")", 4000), "nested deeper than 255 levels"},
        {repeat("-", 100000) + "1", "longer than 8192 characters"},
        {repeat("-", 8000) + "1", "nested deeper than 255 levels"},
        {repeat("ABS(", 300) + "1" + repeat(")", 300), "nested deeper than 255 levels"},
        {repeat("(", 255) + "1" + repeat(")", 255), nullptr},
        {"1" + repeat("+1", 4095), nullptr},
        {"1" + repeat("+1", 4096), "longer than 8192 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Formula.substr(0, 40) + "… (" + std::to_string(c.Formula.size()) + " characters)");
        if (!c.Reason) {
            s->SetFormula(20, 1, c.Formula);
            continue;
        }
        try {
            s->SetFormula(20, 2, c.Formula);
            ADD_FAILURE() << "taken";
        } catch (const rtl::EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
    }
    s->Recalculate();
    EXPECT_EQ(s->Value(20, 1).AsDouble(), 4096);
    // The .xls form of the longest chain: 4096 small integers and 4095 additions.
    EXPECT_EQ(xl::CompileBiffFormula("1" + repeat("+1", 4095)).Data.size(), 4096u * 3 + 4095);
}

TEST_F(SheetTest, ValuesAreWrittenAsTheAutomationInterfaceWritesThem) {
    s->SetValue(3, 2, rtl::Variant::Null());
    EXPECT_TRUE(s->Value(3, 2).IsEmpty());
    EXPECT_EQ(s->StyleAt(3, 2), bold);  // clearing keeps the look
    s->SetValue(1, 1, "=B2+B4");
    EXPECT_EQ(s->Formula(1, 1), "=B2+B4");
    s->SetValue(1, 2, rtl::TDateTime(rtl::EncodeDate(2024, 3, 5)));
    EXPECT_EQ(s->Kind(1, 2), xl::TCellKind::Date);
    EXPECT_TRUE(book.Styles().IsDate(s->StyleAt(1, 2)));
    EXPECT_EQ(s->Value(1, 2).VarType(), rtl::varDate);
    s->SetValue(1, 3, true);
    EXPECT_EQ(s->Value(1, 3).AsBoolean(), true);
    EXPECT_THROW(s->SetValue(1, 4, rtl::Variant::Array({1, 2})), rtl::EVariantTypeCastError);
    EXPECT_THROW(s->SetValue(1, 4, "=SUM(("), rtl::EConvertError);
    EXPECT_THROW(s->SetNumber(0, 1, 1), rtl::ERangeError);
    // A whole number longer than the fifteen digits a spreadsheet keeps goes in as its
    // text; anything shorter, fractional or written as a number stays a number.
    s->SetValue(2, 1, 7826010000000005.0);
    EXPECT_EQ(s->Text(2, 1), "7826010000000005");
    s->SetValue(2, 2, 7826010000000009LL);
    EXPECT_EQ(s->Text(2, 2), "7826010000000009");
    s->SetValue(2, 3, 999999999999999.0);
    EXPECT_EQ(s->Kind(2, 3), xl::TCellKind::Number);
    s->SetValue(2, 4, 1e15 + 0.5);
    EXPECT_EQ(s->Kind(2, 4), xl::TCellKind::Number);
    s->SetValue(2, 5, 1e18);
    EXPECT_EQ(s->Kind(2, 5), xl::TCellKind::Number);
    s->SetNumber(2, 6, 7826010000000005.0);
    EXPECT_EQ(s->Kind(2, 6), xl::TCellKind::Number);
}

TEST_F(SheetTest, BordersPerEdgeAutoFitAndMergeOverlap) {
    xl::TBorderEdge edge{xl::TLineStyle::Dash, xl::TBorderWeight::Medium, 0xFF0000};
    s->SetBorder(TRange::Parse("B2:D4"), xl::TBorderIndex::Top, edge);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(s->Border(2, c, xl::TBorderIndex::Top), edge);
    EXPECT_EQ(s->Border(3, 2, xl::TBorderIndex::Top).LineStyle, xl::TLineStyle::None);
    EXPECT_EQ(s->Border(2, 2, xl::TBorderIndex::Left).LineStyle, xl::TLineStyle::None);
    EXPECT_EQ(s->StyleAt(3, 2), bold);  // the styles of other cells are untouched

    s->SetText(8, 6, "a rather long text in one cell");
    s->SetText(9, 6, "short");
    s->AutoFitColumn(6);
    EXPECT_GT(s->ColumnWidth(6), 30);
    EXPECT_LT(s->ColumnWidth(6), 40);
    // A long column of formatted numbers and dates: as wide as its widest shown value.
    xl::TStyle money;
    money.NumberFormat = "#,##0.00";
    const std::uint32_t m = book.Styles().Add(money);
    for (int r = 20; r < 220; ++r) {
        s->SetNumber(r, 7, (r % 2 ? 1 : -1) * (r * 37.125));
        s->SetStyle(r, 7, m);
    }
    s->SetNumber(220, 7, -12345.678);  // "-12,345.68", the widest
    s->SetStyle(220, 7, m);
    s->AutoFitColumn(7);
    const double size = book.Styles().Get(m).Font.Size / 10.0;
    EXPECT_DOUBLE_EQ(s->ColumnWidth(7), 10 * size + 1.5);
    s->SetDate(20, 8, rtl::TDateTime(45000.5));
    s->SetDate(21, 8, rtl::TDateTime(45001));
    s->AutoFitColumn(8);
    EXPECT_DOUBLE_EQ(s->ColumnWidth(8), 19 * book.Styles().Get(s->StyleAt(20, 8)).Font.Size / 10.0 + 1.5);  // "dd.mm.yyyy hh:nn:ss"
    s->SetText(10, 6, "two\nlines");
    s->AutoFitRow(10);
    EXPECT_GT(s->RowHeight(10), 24);

    EXPECT_THROW(s->Merge(TRange::Parse("D2:E3")), rtl::EInvalidOperation);
}

// A report's group headings merge cells on every group, row after row downwards: a
// hundred thousand merges take no longer than a moment (each was compared with all
// the earlier ones), and an overlap is still refused, also after rows moved the merges.
TEST_F(SheetTest, MergesLaidOutDownwardsAreNotComparedWithEachOther) {
    const auto started = std::chrono::steady_clock::now();
    for (int r = 10; r < 100010; ++r) s->Merge(TRange{r, 1, r, 3});
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
    EXPECT_EQ(s->Merges().size(), 100001u);  // and the fixture's own
    EXPECT_THROW(s->Merge(TRange::Parse("B500:D501")), rtl::EInvalidOperation);
    EXPECT_THROW(s->Merge(TRange::Parse("C100009:C100012")), rtl::EInvalidOperation);
    s->DeleteRows(1, 5);  // the merges move up: the last now ends at row 100004
    EXPECT_THROW(s->Merge(TRange::Parse("A100004:B100005")), rtl::EInvalidOperation);
    s->Merge(TRange::Parse("A100005:B100005"));
    s->Unmerge(TRange::Parse("A100004:A100005"));
    s->Merge(TRange::Parse("A100004:B100005"));
}

TEST(Workbook, SheetNamesFollowTheProgramsRules) {
    xl::TWorkbook b;
    b.AddSheet("Servicings");
    for (const char* bad : {"", "servicings", "a/b", "[x]", "'quoted'", "0123456789012345678901234567890x"})
        EXPECT_THROW(b.AddSheet(bad), rtl::EInvalidOperation) << bad;
    EXPECT_EQ(b.FindSheet("SERVICINGS"), b.Sheets(0));
}

}  // namespace
