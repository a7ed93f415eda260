/*
 * Sends one prepared letter over SMTP through libcurl's easy interface. SendLetter checks the
 * server and the recipients, builds the envelope sender and the recipient list, and points curl's
 * upload callback at the letter text. It then runs the transfer and turns a failure into
 * ESmtpError. Read streams the text out of a TReader whose position persists between curl's calls,
 * and TCurlFree lets unique_ptr free both the handle and the list.
 */
#include "formlib/SmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace formlib {
namespace {

// curl_global_init has to run once per process before any handle is made; call_once keeps
// concurrent first senders from racing on it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TReader {
    const std::string* text;
    std::size_t pos = 0;
};

// libcurl's read callback copies at most size*count bytes from the current position and advances
// it. Returning 0 once the text is used up tells curl the upload is complete.
std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* r = static_cast<TReader*>(user);
    const std::size_t n = std::min(size * count, r->text->size() - r->pos);
    std::memcpy(buffer, r->text->data() + r->pos, n);
    r->pos += n;
    return n;
}

struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

void SendLetter(const TSMTPConnectInfo& server, const TSmtpLetter& letter, int timeoutSeconds) {
    const std::string where =
        "Mail server " + server.Host + ":" + std::to_string(server.Port > 0 ? server.Port : 25);
    if (server.Host.empty()) throw ESmtpError("The mail server is not set");
    if (letter.Recipients.empty()) throw ESmtpError(where + ": the letter has no recipient");
    GlobalInit();
    std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl) throw ESmtpError(where + ": the mail connection could not be prepared");
    CURL* c = curl.get();

    std::unique_ptr<curl_slist, TCurlFree> recipients;
    for (const std::string& r : letter.Recipients) {
        curl_slist* grown = curl_slist_append(recipients.get(), ("<" + r + ">").c_str());
        if (!grown) throw ESmtpError(where + ": out of memory");
        // Once the list exists, curl_slist_append returns the same head, so the old pointer is
        // released first; resetting onto it directly would free the list just grown.
        recipients.release();
        recipients.reset(grown);
    }
    const std::string url = "smtp://" + server.Host + ":" + std::to_string(server.Port > 0 ? server.Port : 25);
    const std::string from = "<" + letter.From + ">";
    TReader reader{&letter.Text};
    char error[CURL_ERROR_SIZE] = "";

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    // Encrypted when the server offers it; a server that does not is still used, as
    // workstation mail servers on the local network often do not.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (server.AuthRequired) {
        curl_easy_setopt(c, CURLOPT_USERNAME, server.UserName.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, server.Password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Read);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(letter.Text.size()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (timeoutSeconds > 0) {
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
        // Slower than a kilobyte a second for that long: the server is stuck.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1024L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        std::string text = where + ": " + (error[0] ? error : curl_easy_strerror(rc));
        // The server's reply code is added only when curl's text does not already carry it.
        if (code > 0 && text.find(std::to_string(code)) == std::string::npos)
            text += " (server answer " + std::to_string(code) + ")";
        // Only failures to reach the server or to get its answer are marked transient; any other
        // code, such as a rejected login, is not.
        const bool transient = rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
                               rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_GOT_NOTHING || rc == CURLE_RECV_ERROR;
        throw ESmtpError(text, transient);
    }
}

}  // namespace formlib
