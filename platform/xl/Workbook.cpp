/*
 * Keeps a workbook's sheets in order and enforces the sheet name rules. Each sheet is owned
 * through a unique pointer, so deleting a sheet destroys it and leaves earlier pointers to it
 * dangling.
 */
#include "xl/Workbook.h"

#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

namespace xl {

void TWorkbook::CheckSheetName(const std::string& name, const TSheet* except) const {
    // Counts UTF-8 characters, not bytes, against the limit of 31.
    std::size_t length = rtl::Utf8Length(name);
    if (length == 0 || length > 31)
        throw rtl::EInvalidOperation("Sheet name \"" + name + "\" must have 1 to 31 characters");
    if (name.find_first_of("[]:*?/\\") != std::string::npos)
        throw rtl::EInvalidOperation("Sheet name \"" + name + "\" holds one of [ ] : * ? / \\");
    // front() and back() exist here because the length check has already rejected empty names.
    if (name.front() == '\'' || name.back() == '\'')
        throw rtl::EInvalidOperation("Sheet name \"" + name + "\" begins or ends with an apostrophe");
    // except lets a sheet that is being renamed keep its own name, compared without regard to
    // case.
    for (const auto& s : sheets_)
        if (s.get() != except && rtl::AnsiSameText(s->Name(), name))
            throw rtl::EInvalidOperation("Sheet name \"" + name + "\" is already taken");
}

TSheet* TWorkbook::AddSheet(const std::string& name) {
    CheckSheetName(name, nullptr);
    sheets_.push_back(std::make_unique<TSheet>(*this, name));
    return sheets_.back().get();
}

TSheet* TWorkbook::Sheets(int index) const {
    if (index < 0 || index >= SheetCount()) throw rtl::ERangeError("Sheet index " + std::to_string(index) + " out of range");
    return sheets_[index].get();
}

TSheet* TWorkbook::FindSheet(const std::string& name) const {
    for (const auto& s : sheets_)
        if (rtl::AnsiSameText(s->Name(), name)) return s.get();
    return nullptr;
}

void TWorkbook::DeleteSheet(int index) {
    // Called only for its range check, so a bad index raises before anything is erased.
    Sheets(index);
    sheets_.erase(sheets_.begin() + index);
}

}  // namespace xl
