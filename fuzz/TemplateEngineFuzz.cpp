// The band template engine on random templates and data sets. The input is a small text
// the fuzzer mutates freely, in three sections parted by lines "--":
//
//   [band first][#Title]|                    the template sheet: a line per row, "|"
//   [band data]|[DATEOF]|[AMOUNT]            between cells; "=…" is a formula, a number
//   [band summary]|[sum AMOUNT]              is a number, anything else is text
//   --
//   #Title=Обслуживания                      dictionary entries; "merge A1:E1";
//   band 2 A5:E5                             bands of the module: "band TYPE RANGE",
//   group GRAPH_NUM A4:E4 A6:E6              "group FIELD HEADER [FOOTER]"; "live"
//   xls                                      (totals as formulas); "xls" (the target)
//   --
//   GRAPH_NUM:f|DATEOF:d|POS_FULLNAME:s      the data set: fields with their types
//   1001|45352.4375|АЗС №1                   (s i f d b), then a record per line;
//                                            an empty value is null
//
// The template is saved as a workbook and built into a result file. A build either
// succeeds, and the result reads back and passes the strict workbook checker, or fails
// with EConvertError naming the cell (or the bands, for bands that collide); an .xls
// result may also meet the format's limits, named with the way out.
//
// The checker is a separate program that takes about a second, so it judges the first
// result and then at most one result every CR_FUZZ_CHECK_SECONDS (default 5); every
// .xlsx result is also read back by the workbook reader.
#include "FuzzSupport.h"

#include "db/ClientDataSet.h"
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "xl/EXLReport.h"
#include "xl/Range.h"
#include "xl/Sheet.h"
#include "xl/Workbook.h"
#include "xl/WorkbookFile.h"

#include <sys/wait.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

// Bounds that keep one run short; the engine's own limits are not what is fuzzed here.
constexpr int kMaxRows = 60, kMaxCols = 20, kMaxRecords = 40;

std::vector<std::string> Split(std::string_view text, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(by, at);
        parts.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

struct TInput {
    std::vector<std::string> Rows, Options, Data;
};

TInput Sections(std::string_view text) {
    TInput in;
    std::vector<std::string>* into = &in.Rows;
    for (std::string& line : Split(text, '\n')) {
        if (line == "--") {
            into = into == &in.Rows ? &in.Options : &in.Data;
            continue;
        }
        into->push_back(std::move(line));
    }
    return in;
}

// The template sheet; false when the text makes no workbook (the writer's own refusals).
bool MakeTemplate(const TInput& in, const std::string& path) {
    xl::TWorkbook book;
    xl::TSheet& t = *book.AddSheet("Tpl");
    for (int r = 1; r <= static_cast<int>(in.Rows.size()) && r <= kMaxRows; ++r) {
        const std::vector<std::string> cells = Split(in.Rows[static_cast<std::size_t>(r - 1)], '|');
        for (int c = 1; c <= static_cast<int>(cells.size()) && c <= kMaxCols; ++c) {
            const std::string& text = cells[static_cast<std::size_t>(c - 1)];
            double number;
            if (text.empty()) continue;
            if (text[0] == '=') {
                try {
                    t.SetFormula(r, c, text.substr(1));
                    continue;
                } catch (const rtl::EConvertError&) {
                }
            } else if (rtl::TryStrToFloat(text, number, rtl::InvariantFormatSettings())) {
                t.SetNumber(r, c, number);
                continue;
            }
            t.SetText(r, c, text);
        }
    }
    for (const std::string& line : in.Options) {
        if (line.rfind("merge ", 0) != 0) continue;
        try {
            t.Merge(xl::TRange::Parse(line.substr(6)));
        } catch (const rtl::Exception&) {
        }
    }
    try {
        xl::SaveWorkbook(book, path);
    } catch (const rtl::EInvalidOperation&) {
        return false;
    }
    return true;
}

// The module's part: dictionary, bands, options. False when a line is not one the
// engine's interface takes (a range that is no range: the module's own mistake).
bool Configure(const TInput& in, xl::TEXLReport& rep) {
    for (const std::string& line : in.Options) {
        const std::vector<std::string> w = Split(line, ' ');
        try {
            if (line.size() > 1 && line[0] == '#') {
                const std::size_t eq = line.find('=');
                const std::string name = line.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
                if (!rep.Dictionary().FindField(name)) rep.Dictionary().AddField(name);
                rep.Dictionary().FindField(name)->Value = eq == std::string::npos ? "" : line.substr(eq + 1);
            } else if (w[0] == "band" && w.size() == 3) {
                rep.Bands().AddBand(static_cast<std::uint8_t>(rtl::StrToIntDef(w[1], 99)), w[2]);
            } else if (w[0] == "group" && (w.size() == 3 || w.size() == 4)) {
                rep.Bands().AddGroup(w[1], w[2], w.size() == 4 ? w[3] : "");
            } else if (line == "live") {
                rep.LiveFormulas = true;
            }
        } catch (const rtl::EConvertError&) {
            return false;
        } catch (const rtl::ERangeError&) {
            return false;
        }
    }
    return true;
}

db::TFieldType TypeOf(const std::string& code) {
    if (code == "i") return db::TFieldType::ftInteger;
    if (code == "f") return db::TFieldType::ftFloat;
    if (code == "d") return db::TFieldType::ftDateTime;
    if (code == "b") return db::TFieldType::ftBoolean;
    return db::TFieldType::ftString;
}

// The data set; false when the header names no fields or a name twice.
bool FillData(const TInput& in, db::TClientDataSet& ds) {
    if (in.Data.empty()) return false;
    std::vector<db::TFieldType> types;
    for (const std::string& def : Split(in.Data[0], '|')) {
        const std::size_t colon = def.rfind(':');
        const std::string name = def.substr(0, colon);
        if (name.empty() || ds.FieldDefs().IndexOf(name) >= 0 || types.size() >= kMaxCols) return false;
        types.push_back(TypeOf(colon == std::string::npos ? "s" : def.substr(colon + 1)));
        ds.FieldDefs().Add(name, types.back(), types.back() == db::TFieldType::ftString ? 60 : 0);
    }
    ds.CreateDataSet();
    for (std::size_t r = 1; r < in.Data.size() && r <= kMaxRecords; ++r) {
        const std::vector<std::string> values = Split(in.Data[r], '|');
        std::vector<rtl::Variant> record;
        for (std::size_t c = 0; c < types.size(); ++c) {
            const std::string v = c < values.size() ? values[c] : "";
            double number;
            if (v.empty()) record.push_back(rtl::Variant::Null());
            else if (types[c] == db::TFieldType::ftString) record.push_back(rtl::Variant(v.substr(0, 60)));
            else if (types[c] == db::TFieldType::ftBoolean) record.push_back(rtl::Variant(v != "0"));
            else if (rtl::TryStrToFloat(v, number, rtl::InvariantFormatSettings()))
                record.push_back(types[c] == db::TFieldType::ftInteger ? rtl::Variant(static_cast<int>(std::fmod(number, 1e9)))
                                                                       : rtl::Variant(number));
            else record.push_back(rtl::Variant::Null());
        }
        ds.AppendRecord(record);
    }
    return true;
}

// Whether the message names a cell ("cell B7"), a band with its first cell ("band data
// (A5"), colliding bands ("bands data and total ("), or the way out of a format limit
// (".xlsx").
bool NamesACell(const std::string& m) {
    auto addressAt = [&](std::size_t i) {
        const std::size_t start = i;
        while (i < m.size() && i - start < 4 && m[i] >= 'A' && m[i] <= 'Z') ++i;
        return i > start && i - start <= 3 && i < m.size() && m[i] >= '0' && m[i] <= '9';
    };
    for (const char* word : {"cell ", "Cell "})
        for (std::size_t at = m.find(word); at != std::string::npos; at = m.find(word, at + 1))
            if (addressAt(at + 5)) return true;
    for (const std::string word : {"band ", "bands "})
        for (std::size_t at = m.find(word); at != std::string::npos; at = m.find(word, at + 1)) {
            std::size_t i = at + word.size();
            while (i < m.size() && (std::isalnum(static_cast<unsigned char>(m[i])) || m[i] == '_')) ++i;
            if (i > at + word.size() && m.compare(i, 2, " (") == 0 && (word == "bands " || addressAt(i + 2)))
                return true;
        }
    return m.find(".xlsx") != std::string::npos;
}

bool Judge() {
    static auto last = std::chrono::steady_clock::now() - std::chrono::hours(1);
    const char* every = std::getenv("CR_FUZZ_CHECK_SECONDS");
    const double seconds = every ? std::atof(every) : 5.0;
    if (std::chrono::steady_clock::now() - last < std::chrono::duration<double>(seconds)) return false;
    last = std::chrono::steady_clock::now();
    return true;
}

void CheckWorkbook(const std::string& path) {
    const std::string command = "/usr/bin/python3 '" CR_CHECK_WORKBOOK "' --strict -q '" + path + "' 1>&2";
    const int status = std::system(command.c_str());
    fuzz::Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the checker refused the result " + path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rtl::TFormatSettingsScope locale{rtl::RussianFormatSettings()};
    const TInput in = Sections(fuzz::Text(data, size));
    const std::string tpl = fuzz::ScratchDir() + "template.xlsx";
    if (!MakeTemplate(in, tpl)) return 0;
    std::unique_ptr<db::TClientDataSet, TFree> ds(vcl::Create<db::TClientDataSet>(nullptr));
    if (!FillData(in, *ds)) return 0;
    std::unique_ptr<xl::TEXLReport, TFree> rep(vcl::Create<xl::TEXLReport>(nullptr));
    rep->Template = tpl;
    rep->TemplSheet = "Tpl";
    rep->DataSet = ds.get();
    rep->Options = xl::xlroFormulas;
    if (!Configure(in, *rep)) return 0;
    bool xls = false;
    for (const std::string& line : in.Options) xls = xls || line == "xls";
    const std::string out = fuzz::ScratchDir() + (xls ? "result.xls" : "result.xlsx");
    std::remove(out.c_str());
    try {
        rep->Show(out);
    } catch (const rtl::EConvertError& e) {
        fuzz::Check(NamesACell(e.Message()), "a template error that names no cell: " + e.Message());
        fuzz::Check(!std::ifstream(out).good(), "a failed build left a file behind");
        return 0;
    } catch (const rtl::EInvalidOperation& e) {
        fuzz::Check(xls && NamesACell(e.Message()), "a refused build that names no way out: " + e.Message());
        fuzz::Check(!std::ifstream(out).good(), "a failed build left a file behind");
        return 0;
    }
    if (!xls) {
        const auto book = xl::LoadWorkbook(out);
        fuzz::Check(book->SheetCount() == 1 && book->Sheets(0)->Name() == "Tpl", "the result lost its sheet");
    }
    if (Judge()) CheckWorkbook(out);
    return 0;
}
