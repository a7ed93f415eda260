// TWorkbook: sheets sharing one style table and one string pool.
#pragma once

#include "xl/Sheet.h"
#include "xl/StringPool.h"
#include "xl/Style.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xl {

class TWorkbook {
public:
    TWorkbook() = default;
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    TStyleTable& Styles() noexcept { return styles_; }
    const TStyleTable& Styles() const noexcept { return styles_; }
    TStringPool& Strings() noexcept { return strings_; }
    const TStringPool& Strings() const noexcept { return strings_; }

    // Appends a sheet. A name that is empty, longer than 31 characters, holds one of
    // [ ] : * ? / \ or is already taken (compared without case) raises
    // rtl::EInvalidOperation naming it.
    TSheet* AddSheet(const std::string& name);
    int SheetCount() const noexcept { return static_cast<int>(sheets_.size()); }
    TSheet* Sheets(int index) const;  // from 0; out of range raises rtl::ERangeError
    TSheet* FindSheet(const std::string& name) const;  // without regard to case; null when none
    void DeleteSheet(int index);
    // Raises rtl::EInvalidOperation unless the name may name a new sheet.
    void CheckSheetName(const std::string& name, const TSheet* except) const;

    // While a file is written: the rows of a sheet written so far of its rows, every few
    // thousand rows and once at its end. Raising from it abandons the write (no file is
    // made).
    std::function<void(int done, int total)> OnWriteProgress;

    // The application's cut-and-copy mode: not 0 while a copied block waits for a paste.
    int CutCopyMode = 0;

private:
    TStyleTable styles_;
    TStringPool strings_;
    std::vector<std::unique_ptr<TSheet>> sheets_;
};

}  // namespace xl
