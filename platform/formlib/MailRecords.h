// The records through which the plug-in hands the form library's mail sender its
// connection, its sender and its letter; and the object that carries one text beside an
// entry of a string list (a job's comma-separated files).
#pragma once

#include "rtl/Object.h"

#include <string>

// How to reach the mail server.
struct TSMTPConnectInfo {
    std::string Host;
    int Port = 0;  // 0: the standard port 25
    bool AuthRequired = false;
    std::string UserName;  // only when AuthRequired
    std::string Password;  // only when AuthRequired
    std::string MailerName;
};

// Who sends, and in which character set the texts go out.
struct TEMailMessageComInfo {
    std::string Charset;  // "Windows-1251", "UTF-8"
    std::string SenderAddress;
    std::string SenderName;
    std::string SenderOrganisation;
    bool Flag = false;  // not used by the sender
};

// The letter: recipients, subject and body. Addresses in the copy fields may be several,
// separated by "," or ";".
struct TEMailMessageToInfo {
    std::string Recipient;  // filled in per job by the sender
    std::string CopyTo;
    std::string BlindCopyTo;
    std::string Subject;
    std::string Body;
};

// One text beside an entry of a string list; the list that holds it owns it.
class TStringObject : public rtl::TObject {
public:
    explicit TStringObject(std::string text) : Text(std::move(text)) {}
    std::string Text;
};
