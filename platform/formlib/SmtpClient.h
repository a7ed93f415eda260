// Sending one letter to a mail server over SMTP: STARTTLS when the server offers it,
// authentication when the connection asks for it.
#pragma once

#include "formlib/MailRecords.h"
#include "rtl/Exceptions.h"

#include <string>
#include <vector>

namespace formlib {

// A letter the server did not take. Transient: the server could not be reached or did
// not answer in time, so trying again later may succeed (a refused login or recipient
// will not).
class ESmtpError : public rtl::Exception {
public:
    explicit ESmtpError(const std::string& message, bool transient = false)
        : rtl::Exception(message), Transient(transient) {}
    const char* ClassName() const noexcept override { return "ESmtpError"; }
    bool Transient;
};

struct TSmtpLetter {
    std::string From;                     // the envelope sender
    std::vector<std::string> Recipients;  // the envelope recipients: to, copy and blind copy
    std::string Text;                     // the whole letter
};

// Sends the letter; raises ESmtpError with the server, the step and the server's answer
// when it could not be delivered to every recipient.
void SendLetter(const TSMTPConnectInfo& server, const TSmtpLetter& letter, int timeoutSeconds);

}  // namespace formlib
