// A letter as the mail server receives it: headers and a multipart body with the text
// and the attached files, texts in the letter's character set (in UTF-8 where that set
// lacks a character of the text), non-ASCII header texts and file names encoded so that
// every mail program shows them, and a sender's name that can add no address of its own.
#pragma once

#include "formlib/MailRecords.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace formlib {

// The addresses of a list written with "," or ";" between them, blanks trimmed.
std::vector<std::string> SplitAddresses(std::string_view list);

// Builds the letter to `recipient` with the files attached (their names as the files are
// called). Raises rtl::EInOutError naming a file that cannot be read.
std::string BuildMessage(const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter,
                         const std::string& recipient, const std::vector<std::string>& files, std::time_t date);

// A header text in the character set, as encoded words where it is not plain ASCII; in
// UTF-8 when the character set lacks one of its characters.
std::string EncodeHeaderText(std::string_view utf8, std::string_view charset);

}  // namespace formlib
