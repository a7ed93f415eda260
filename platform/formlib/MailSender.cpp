/*
 * Turns mail jobs (an addressee and its files) into sent letters and a report of what became of
 * each. Jobs come from a string list or a folder tree, options from Settings.ini. SendMailJobs
 * sorts each job's files into present and missing, checks addresses, optionally packs the files
 * into a zip in a private temporary folder, builds the MIME text and sends it with retries on
 * transient errors. Every outcome is collected into a TJobResult rather than thrown, and
 * SummaryLines turns those results into text.
 */
#include "formlib/MailSender.h"

#include "formlib/MimeMessage.h"
#include "formlib/SmtpClient.h"
#include "res/Ucomlanguages.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/IniFile.h"
#include "rtl/Strings.h"
#include "vcl/UserInterface.h"

#include <minizip/zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace formlib {
namespace {

namespace fs = std::filesystem;

// A folder of our own for the archives, removed with everything in it.
class TPrivateFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with owner-only access;
    // the resulting name becomes the path.
    TPrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "mailXXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw rtl::EInOutError("Cannot make a temporary folder for the mail archive");
        path_ = pattern;
    }
    // Removal errors are swallowed, so a destructor run during unwinding never throws.
    ~TPrivateFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

// The archive library's open: a stream over the descriptor of the file claimed for it.
voidpf ZCALLBACK OpenClaimedFile(voidpf opaque, const void*, int) {
    // The zip library closes what this returns, so it gets a duplicate descriptor and the TNewFile
    // keeps its own; the name and mode arguments are ignored, so the path is never reopened.
    const int fd = ::fcntl(static_cast<rtl::TNewFile*>(opaque)->Handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

// Packs the files into a zip archive at `archive`; names inside are the files' names,
// made unique, in UTF-8. The archive is a new file of ours, written through the
// descriptor it was created with. Raises EInOutError naming what failed.
void PackFiles(const std::string& archive, const std::vector<std::string>& files) {
    // The file is claimed first and the zip library writes through it by way of OpenClaimedFile
    // and the opaque pointer.
    rtl::TNewFile file = rtl::CreateNewFile(archive, false);
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    io.zopen64_file = &OpenClaimedFile;
    io.opaque = &file;
    zipFile zip = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) throw rtl::EInOutError("Cannot create the archive \"" + archive + "\"");
    std::set<std::string> used;
    bool ok = true;
    std::string failed;
    for (const std::string& path : files) {
        std::string name = rtl::ExtractFileName(path);
        const std::string stem = name.substr(0, name.size() - rtl::ExtractFileExt(name).size());
        // Names are compared case-insensitively: "a.xls" then "A.xls" gives "a.xls" and "A
        // (2).xls", and a third gives "(3)".
        for (int n = 2; !used.insert(rtl::LowerCase(name)).second; ++n)
            name = stem + " (" + std::to_string(n) + ")" + rtl::ExtractFileExt(path);
        std::ifstream in(path, std::ios::binary);
        zip_fileinfo info{};
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        info.tmz_date = {static_cast<uInt>(tm.tm_sec), static_cast<uInt>(tm.tm_min), static_cast<uInt>(tm.tm_hour),
                         static_cast<uInt>(tm.tm_mday), static_cast<uInt>(tm.tm_mon), static_cast<uInt>(tm.tm_year + 1900)};
        // Bit 11: the name is UTF-8.
        if (!in || zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, 0, 1u << 11, 1) != ZIP_OK) {
            // An unreadable source or an entry that cannot be opened stops packing; no entry is
            // open here, so none is closed.
            ok = false;
            failed = path;
            break;
        }
        char buffer[1 << 16];
        while (in) {
            in.read(buffer, sizeof buffer);
            if (in.gcount() > 0 && zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(in.gcount())) != ZIP_OK) {
                ok = false;
                failed = path;
                break;
            }
        }
        // The entry is closed even after a failed write, so zipClose below finds no open entry.
        if (zipCloseFileInZip(zip) != ZIP_OK || !ok || in.bad()) {
            ok = false;
            failed = path;
            break;
        }
    }
    // zipClose always runs to release the archive; its own failure is reported only when nothing
    // earlier failed.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        ok = false;
        failed = archive;
    }
    if (!ok) throw rtl::EInOutError("Cannot pack \"" + failed + "\" into the archive \"" + archive + "\"");
}

// The names of a comma text, quotes removed.
std::vector<std::string> FilesOfCommaText(const std::string& text) {
    rtl::TStringList list;
    list.SetCommaText(text);
    std::vector<std::string> out;
    for (const std::string& f : list)
        if (!rtl::Trim(f).empty()) out.push_back(f);
    return out;
}

// An address goes into the mail server's commands as it is: a line break, a blank or an
// angle bracket in it would end the command early or add one of its own.
const std::string& CheckedAddress(const std::string& address) {
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F || c == '<' || c == '>') {
            std::string shown;
            for (unsigned char d : address) shown += d < ' ' || d == 0x7F ? '?' : static_cast<char>(d);
            throw ESmtpError(CaseMessageTxt("неверный адрес \"", "invalid address \"") + shown + "\"");
        }
    return address;
}

// The archive's name inside the private folder: a plain file name, never a way out of it.
std::string ArchiveFileName(const std::string& archiveName) {
    const std::string name = rtl::ExtractFileName(archiveName);
    // An empty name, or one of dots only such as "." or "..", falls back to "Reports.zip".
    if (rtl::Trim(name).empty() || name.find_first_not_of('.') == std::string::npos) return "Reports.zip";
    return name;
}

void SendWithRetries(const TSMTPConnectInfo& server, const TSmtpLetter& letter, const TMailOptions& options) {
    for (int attempt = 1;; ++attempt) {
        try {
            SendLetter(server, letter, options.TimeoutSeconds);
            return;
        } catch (const ESmtpError& e) {
            // Only transient errors are retried, and Attempts is at least 1: with 3, the first two
            // transient failures are retried and the third is thrown.
            if (!e.Transient || attempt >= std::max(1, options.Attempts)) throw;
        }
    }
}

}  // namespace

TMailOptions MailOptionsOfSettings() {
    rtl::TIniFile ini(rtl::HostExeFolder() + "Settings.ini");
    TMailOptions o;
    o.Pack = ini.ReadBool("E-MAIL", "ToPack", o.Pack);
    o.ClearAfterSending = ini.ReadBool("E-MAIL", "RecyClear", o.ClearAfterSending);
    // Out-of-range values are pulled into range: a SendErrorCount of 0 becomes 1 and a timeout of
    // 99999 becomes 3600.
    o.TimeoutSeconds = std::clamp(ini.ReadInteger("E-MAIL", "SendErrorTimeOut", o.TimeoutSeconds), 1, 3600);
    o.Attempts = std::clamp(ini.ReadInteger("E-MAIL", "SendErrorCount", o.Attempts), 1, 100);
    return o;
}

std::vector<TMailJob> JobsOfList(const rtl::TStringList& jobs) {
    std::vector<TMailJob> out;
    for (int i = 0; i < jobs.Count(); ++i) {
        TMailJob job{jobs[i], {}};
        // An entry without a TStringObject yields a job with no files, which SendMailJobs reports
        // as "no files to send".
        if (const auto* files = dynamic_cast<const TStringObject*>(jobs.Objects(i))) job.Files = FilesOfCommaText(files->Text);
        out.push_back(std::move(job));
    }
    return out;
}

std::vector<TMailJob> JobsOfFolder(const std::string& folder) {
    std::vector<TMailJob> out;
    std::error_code ec;
    std::vector<fs::path> addressees;
    // Errors are collected in ec instead of thrown, so an unreadable folder yields no jobs.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec)) addressees.push_back(entry.path());
    std::sort(addressees.begin(), addressees.end());
    for (const fs::path& dir : addressees) {
        TMailJob job{dir.filename().string(), {}};
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.is_regular_file(ec)) job.Files.push_back(entry.path().string());
        std::sort(job.Files.begin(), job.Files.end());
        // Subfolders holding no files produce no job.
        if (!job.Files.empty()) out.push_back(std::move(job));
    }
    return out;
}

std::vector<TJobResult> SendMailJobs(const std::vector<TMailJob>& jobs, const TSMTPConnectInfo& server,
                                     const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter,
                                     const std::string& archiveName, const TMailOptions& options) {
    std::vector<TJobResult> results;
    auto progress = vcl::UI().OpenProgress(CaseMessageTxt("Отправка почты", "Sending mail"), "",
                                           static_cast<int>(jobs.size()));
    bool cancelled = false;
    for (const TMailJob& job : jobs) {
        TJobResult r;
        r.Addressee = job.Addressee;
        // Files are sorted before the cancel check, so cancelled jobs still report their missing
        // files.
        for (const std::string& f : job.Files) (rtl::FileExists(f) ? r.Files : r.Missing).push_back(f);
        // Once cancelled, each remaining job is only recorded as cancelled.
        if (cancelled || !progress->Step(job.Addressee)) {
            cancelled = true;
            r.Cancelled = true;
            results.push_back(std::move(r));
            continue;
        }
        try {
            if (rtl::Trim(job.Addressee).empty())
                throw ESmtpError(CaseMessageTxt("нет адреса получателя", "no recipient address"));
            if (r.Files.empty()) throw ESmtpError(CaseMessageTxt("нет файлов для отправки", "no files to send"));
            TSmtpLetter mail;
            // An empty sender stays empty; other addresses are trimmed and checked, and any bad
            // one fails only this job.
            mail.From = from.SenderAddress.empty() ? std::string() : CheckedAddress(rtl::Trim(from.SenderAddress));
            mail.Recipients.push_back(CheckedAddress(rtl::Trim(job.Addressee)));
            for (const auto& a : SplitAddresses(letter.CopyTo)) mail.Recipients.push_back(CheckedAddress(a));
            // Blind copies go only into the envelope recipients: BuildMessage writes no header for
            // them.
            for (const auto& a : SplitAddresses(letter.BlindCopyTo)) mail.Recipients.push_back(CheckedAddress(a));
            std::vector<std::string> attachments = r.Files;
            std::unique_ptr<TPrivateFolder> folder;
            if (options.Pack) {
                folder = std::make_unique<TPrivateFolder>();
                const std::string archive =
                    rtl::IncludeTrailingPathDelimiter(folder->Path()) + ArchiveFileName(archiveName);
                PackFiles(archive, r.Files);
                // Packed letters carry just the archive; the folder holding it is removed when
                // folder leaves this block, whether sending succeeded or threw.
                attachments = {archive};
            }
            mail.Text = BuildMessage(from, letter, rtl::Trim(job.Addressee), attachments, std::time(nullptr));
            SendWithRetries(server, mail, options);
            r.Sent = true;
            // Files are deleted only after the server has taken the letter, and only the files
            // that were found.
            if (options.ClearAfterSending)
                for (const std::string& f : r.Files) rtl::DeleteFile(f);
        } catch (const std::exception& e) {
            // Any failure is kept on the job's result, and the remaining jobs still go out.
            r.Error = e.what();
        }
        results.push_back(std::move(r));
    }
    return results;
}

std::vector<std::string> SummaryLines(const std::vector<TJobResult>& results) {
    std::vector<std::string> lines;
    int sent = 0;
    for (const TJobResult& r : results) {
        // A blank addressee shows as "(no address)" instead of an empty name.
        const std::string who = r.Addressee.empty() ? CaseMessageTxt("(без адреса)", "(no address)") : r.Addressee;
        if (r.Sent) {
            ++sent;
            lines.push_back(CaseMessageTxt("Отправлено: ", "Sent: ") + who + " (" + std::to_string(r.Files.size()) +
                            CaseMessageTxt(" файл(ов))", " file(s))"));
        } else if (r.Cancelled) {
            lines.push_back(CaseMessageTxt("Отменено: ", "Cancelled: ") + who);
        } else {
            lines.push_back(CaseMessageTxt("Не отправлено: ", "Not sent: ") + who + ": " + r.Error);
        }
        for (const std::string& f : r.Missing)
            lines.push_back("  " + CaseMessageTxt("файл не найден: ", "file not found: ") + f);
    }
    // The last line gives the letters sent over the jobs, e.g. "Letters sent: 2 / 3".
    lines.push_back(CaseMessageTxt("Отправлено писем: ", "Letters sent: ") + std::to_string(sent) + " / " +
                    std::to_string(results.size()));
    return lines;
}

}  // namespace formlib
