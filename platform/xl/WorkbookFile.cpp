#include "xl/WorkbookFile.h"

#include "xl/XlsWriter.h"
#include "xl/XlsxReader.h"
#include "xl/XlsxWriter.h"

#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace xl {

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
    // Written beside the target and moved over it only when complete and on the disk, so
    // a failure leaves no partial file and an existing file intact. The work file is made
    // exclusively first: the writers then open a file of ours, never one planted there.
    std::string work;
    try {
        rtl::TNewFile made = rtl::CreateWorkFile(path);
        work = made.Name();
    } catch (const rtl::EInOutError& e) {
        throw rtl::EInOutError("Cannot write \"" + path + "\": " + std::strerror(e.ErrorCode()), e.ErrorCode());
    }
    auto fail = [&] {
        const int cause = errno;
        std::remove(work.c_str());
        throw rtl::EInOutError("Cannot write \"" + path + "\": " + std::strerror(cause), cause);
    };
    try {
        if (format == TFileFormat::Xls) SaveXls(book, work);
        else SaveXlsx(book, work, format == TFileFormat::Xlsm);
    } catch (const rtl::EInOutError& e) {
        // The writers name the work file; the user knows the target.
        std::string text = e.Message();
        for (std::size_t at = text.find(work); at != std::string::npos; at = text.find(work, at + path.size()))
            text.replace(at, work.size(), path);
        std::remove(work.c_str());
        throw rtl::EInOutError(text, e.ErrorCode());
    } catch (...) {
        std::remove(work.c_str());
        throw;
    }
    const int fd = ::open(work.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) fail();
    if (::fsync(fd) != 0) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        fail();
    }
    ::close(fd);
    if (std::rename(work.c_str(), path.c_str()) != 0) fail();
}

std::unique_ptr<TWorkbook> LoadWorkbook(const std::string& path) {
    TFileFormat format = FormatOfFile(path);
    if (format == TFileFormat::Xls)
        throw rtl::EConvertError("\"" + path + "\": .xls files are written, not read; give the template as .xlsx");
    return LoadXlsx(path, kMaxTemplatePartSize, kMaxTemplateSize);
}

}  // namespace xl
