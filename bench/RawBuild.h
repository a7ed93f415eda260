// What the report benchmarks share: the process's CPU time, and the baseline they are
// measured against — the cells of a finished report sheet read back from its file
// (untimed) and put into a new workbook row by row through the engine's fastest path,
// with the sheet's widths and merges, the formulas computed and the file written.
#pragma once

#include "xl/WorkbookFile.h"
#include "xl/XlsxReader.h"

#include <time.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A cell of the finished sheet, ready to be put into the baseline's rows.
struct TRawCell {
    int Col;
    xl::TCellKind Kind;
    double Number;
    std::string Text;  // text, or the formula
    std::uint32_t Style;
};
struct TRawSheet {
    std::string Name;
    std::vector<std::vector<TRawCell>> Rows;
    std::vector<xl::TStyle> Styles;
    std::vector<double> Widths;
    std::vector<xl::TRange> Merges;
    long long Cells = 0;
};

inline TRawSheet ReadCells(const std::string& file) {
    auto book = xl::LoadXlsx(file);
    const xl::TSheet& s = *book->Sheets(0);
    TRawSheet raw;
    raw.Name = s.Name();
    std::map<std::uint32_t, std::uint32_t> styles;
    raw.Rows.resize(static_cast<std::size_t>(s.RowCapacity()));
    for (int r = 1; r <= s.RowCapacity(); ++r)
        for (const xl::TCell& c : s.RowAt(r)->Cells) {
            auto [it, fresh] = styles.emplace(c.Style, static_cast<std::uint32_t>(raw.Styles.size()));
            if (fresh) raw.Styles.push_back(book->Styles().Get(c.Style));
            TRawCell o{c.Col, c.Kind, c.Number, {}, it->second};
            if (c.Kind == xl::TCellKind::Text) o.Text = book->Strings().Get(c.Index);
            if (c.Kind == xl::TCellKind::Formula) o.Text = s.FormulaOf(c).Text;
            raw.Rows[static_cast<std::size_t>(r - 1)].push_back(std::move(o));
            ++raw.Cells;
        }
    for (int c = 1; c <= s.ColumnCapacity(); ++c) raw.Widths.push_back(s.ColumnWidth(c));
    raw.Merges = s.Merges();
    return raw;
}

// The engine's raw build of the cells into the target; answers its CPU seconds.
inline double RawBuild(const TRawSheet& raw, const std::string& target) {
    std::filesystem::remove(target);
    const double cpu = CpuSeconds();
    {
        xl::TWorkbook book;
        std::vector<std::uint32_t> styles;
        for (const xl::TStyle& st : raw.Styles) styles.push_back(book.Styles().Add(st));
        xl::TSheet* s = book.AddSheet(raw.Name);
        for (std::size_t i = 0; i < raw.Widths.size(); ++i)
            if (raw.Widths[i] > 0) s->SetColumnWidth(static_cast<int>(i) + 1, raw.Widths[i]);
        for (std::size_t r = 0; r < raw.Rows.size(); ++r) {
            xl::TRow& row = s->AppendRow(static_cast<int>(r) + 1);
            row.Cells.reserve(raw.Rows[r].size());
            for (const TRawCell& o : raw.Rows[r]) {
                xl::TCell c;
                c.Col = static_cast<std::uint16_t>(o.Col);
                c.Kind = o.Kind;
                c.Style = styles[o.Style];
                if (o.Kind == xl::TCellKind::Text)
                    c.Index = book.Strings().Add(o.Text);
                else if (o.Kind == xl::TCellKind::Formula)
                    c.Index = s->AddFormulaEntry(o.Text);
                else
                    c.Number = o.Number;
                row.Cells.push_back(c);
            }
        }
        for (const xl::TRange& m : raw.Merges) s->Merge(m);
        s->Recalculate();
        xl::SaveWorkbook(book, target);
    }
    return CpuSeconds() - cpu;
}

}  // namespace bench
