#include "xl/WorkbookFile.h"

#include "xl/XlsWriter.h"
#include "xl/XlsxReader.h"
#include "xl/XlsxWriter.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace xl {

namespace {
std::atomic<unsigned> gWorkCounter{0};
}  // namespace

TFileFormat FormatOfFile(const std::string& path) {
    std::string ext = rtl::LowerCase(rtl::ExtractFileExt(path));
    if (ext == ".xlsx") return TFileFormat::Xlsx;
    if (ext == ".xlsm") return TFileFormat::Xlsm;
    if (ext == ".xls") return TFileFormat::Xls;
    throw rtl::EConvertError("\"" + path + "\": a workbook file name ends in .xlsx, .xlsm or .xls");
}

void SaveWorkbook(TWorkbook& book, const std::string& path) {
    TFileFormat format = FormatOfFile(path);
    if (book.SheetCount() == 0) throw rtl::EInvalidOperation("\"" + path + "\": a workbook needs at least one sheet");
    for (std::uint32_t i = 0; i < book.Strings().Count(); ++i)
        if (rtl::Utf8Length(book.Strings().Get(i)) > 32767)
            throw rtl::EInvalidOperation("\"" + path + "\": a cell text is longer than the 32,767 characters a cell holds");
    // Written beside the target and moved over it only when complete, so a failure
    // leaves no partial file and an existing file intact.
    std::string work = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++gWorkCounter);
    try {
        if (format == TFileFormat::Xls) SaveXls(book, work);
        else SaveXlsx(book, work, format == TFileFormat::Xlsm);
        if (std::rename(work.c_str(), path.c_str()) != 0) throw rtl::EInOutError("Cannot write \"" + path + "\"");
    } catch (...) {
        std::remove(work.c_str());
        throw;
    }
}

std::unique_ptr<TWorkbook> LoadWorkbook(const std::string& path) {
    TFileFormat format = FormatOfFile(path);
    if (format == TFileFormat::Xls)
        throw rtl::EConvertError("\"" + path + "\": .xls files are written, not read; give the template as .xlsx");
    return LoadXlsx(path);
}

}  // namespace xl
