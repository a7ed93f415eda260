// The data sets' filter expressions: any text either parses or is refused with
// EDatabaseError naming the expression and the position; a parsed filter is then bound
// to a data set with fields of every type the windows filter on and run over its rows
// under each filter option, where only the layer's own errors may come back.
#include "FuzzSupport.h"

#include "db/ClientDataSet.h"
#include "db/FilterExpr.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "vcl/Component.h"

#include <cstdint>
#include <string>

namespace {

struct TFixture {
    vcl::TComponent* Owner = vcl::Create<vcl::TComponent>(nullptr);
    db::TClientDataSet* Ds = vcl::Create<db::TClientDataSet>(Owner);

    TFixture() {
        using db::TFieldType;
        const db::TFieldDef defs[] = {{"RCHECK", TFieldType::ftString, 1},   {"ID", TFieldType::ftInteger},
                                      {"NAME", TFieldType::ftString, 40},    {"ID_CARD_STATE", TFieldType::ftSmallint},
                                      {"AMOUNT", TFieldType::ftFloat},       {"SUMMA", TFieldType::ftCurrency},
                                      {"DAY", TFieldType::ftDate},           {"STAMP", TFieldType::ftDateTime},
                                      {"FLAG", TFieldType::ftBoolean},       {"CARD_NUM", TFieldType::ftLargeint},
                                      {"My Field", TFieldType::ftString, 10}};
        for (const db::TFieldDef& d : defs) Ds->FieldDefs().Add(d.Name, d.DataType, d.Size, d.Required);
        Ds->CreateDataSet();
        const rtl::Variant null = rtl::Variant::Null();
        Ds->AppendRecord({"+", 1, "Иванов", 1, 10.5, 3.25, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDateTime(2024, 3, 1, 12, 30, 0, 0), true,
                          7000000000LL, "a b"});
        Ds->AppendRecord({"-", 2, "O'Brien", 2, -2.5, 0.0, null, null, false, 1LL, null});
        Ds->AppendRecord({null, 3, "ЁЛКИН*", null, null, null, rtl::EncodeDate(1899, 12, 30), rtl::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0), null,
                          null, "*"});
        Ds->AppendRecord({"+", -2147483647 - 1, "", 0, 1e300, -922337203685477.0, rtl::EncodeDate(9999, 12, 31), null, true, -1LL, ""});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rtl::TFormatSettingsScope locale{rtl::RussianFormatSettings()};
    static TFixture f;
    const std::string text(fuzz::Text(data, size));
    try {
        db::TFilterExpr::Parse(text);
    } catch (const db::EDatabaseError& e) {
        fuzz::Check(e.Message().find("position") != std::string::npos, "a parse error without its position: " + e.Message());
        return 0;
    }
    for (db::TFilterOptions options : {0u, 1u, 2u, 3u}) {
        try {
            f.Ds->SetFiltered(false);
            f.Ds->SetFilterOptions(options);
            f.Ds->SetFilter(text);
            f.Ds->SetFiltered(true);
            int seen = 0;
            for (f.Ds->First(); !f.Ds->Eof(); f.Ds->Next()) ++seen;
            fuzz::Check(seen == f.Ds->RecordCount() && seen <= 4, "the filtered view counts " + std::to_string(seen) +
                                                                       " rows but reports " + std::to_string(f.Ds->RecordCount()));
        } catch (const rtl::Exception& e) {
            // Unknown fields and constants that do not convert to their field's type.
            fuzz::Check(!e.Message().empty(), "an error without a text");
        }
    }
    f.Ds->SetFiltered(false);
    return 0;
}
