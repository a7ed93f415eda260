// The layout of a report: from the template sheet to the result sheet, band by band and
// record by record. Internal to TEXLReport.
#pragma once

#include "xl/EXLReport.h"

namespace xl {

class TBandBuilder {
public:
    explicit TBandBuilder(TEXLReport& report);
    ~TBandBuilder();
    // Lays out the result sheet (already added to the report's workbook) and returns its
    // last row. Template errors raise rtl::EConvertError naming file, sheet, cell, text.
    int Build();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

}  // namespace xl
