// The mail sender: one letter per addressee with that addressee's report files, or with
// all of them packed into one archive. A letter that fails never costs a file: files are
// removed after sending only when asked, and only for letters the server took.
#pragma once

#include "formlib/MailRecords.h"
#include "rtl/StringList.h"

#include <string>
#include <vector>

namespace formlib {

struct TMailOptions {
    bool Pack = true;               // the files of a letter go packed into one archive
    bool ClearAfterSending = true;  // the files of a sent letter are deleted
    int TimeoutSeconds = 30;        // for connecting, and for a server that stops answering
    int Attempts = 3;               // tries per letter while the server cannot be reached
};

// The mail options of "Settings.ini" beside the program (section E-MAIL: ToPack,
// RecyClear, SendErrorTimeOut, SendErrorCount); defaults where a value is missing or bad.
TMailOptions MailOptionsOfSettings();

struct TMailJob {
    std::string Addressee;           // the address the letter goes to
    std::vector<std::string> Files;  // what it carries
};

struct TJobResult {
    std::string Addressee;
    std::vector<std::string> Files;    // attached
    std::vector<std::string> Missing;  // named by the job but gone
    bool Sent = false;
    bool Cancelled = false;
    std::string Error;
};

// Sends the jobs, showing progress (the operator may cancel between letters). The
// archive's file name (its folder is not used: the archive is made in a private
// temporary folder and removed after sending) names the attachment when packing.
std::vector<TJobResult> SendMailJobs(const std::vector<TMailJob>& jobs, const TSMTPConnectInfo& server,
                                     const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter,
                                     const std::string& archiveName, const TMailOptions& options);

// The jobs of a string list: each entry an addressee, its TStringObject the files as a
// comma text (quoted names allowed).
std::vector<TMailJob> JobsOfList(const rtl::TStringList& jobs);
// The jobs of a folder: each subfolder is an addressee, and the files below it (dated
// subfolders included) are its files.
std::vector<TMailJob> JobsOfFolder(const std::string& folder);

// The lines that tell the operator what happened to each letter.
std::vector<std::string> SummaryLines(const std::vector<TJobResult>& results);

}  // namespace formlib
