// The mail sender against a real mail server on the loopback address: a small server the
// test starts, which decodes every letter it takes with an independent mail parser.
#include "formlib/ComFormLibs.h"
#include "formlib/MailSender.h"
#include "formlib/MimeMessage.h"
#include "formlib/SmtpTestServer.h"
#include "res/Ucomlanguages.h"
#include "rtl/Cp1251.h"
#include "rtl/StringList.h"
#include "rtl/TestUtil.h"
#include "vcl/ScriptedUI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so names holding subfolders (a date or an addressee's folder)
// can be written. Binary mode writes the bytes exactly as given, including any zero byte.
void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

using mailtest::ReadAll;
using mailtest::TLetter;
using mailtest::TMailServer;

// Each test gets its own scripted interface, temporary folder and the four records the sender
// takes. SetUp fills them with a typical letter, and each test changes only what it checks.
class MailSender : public ::testing::Test {
protected:
    // Hands nullptr to SetComLanguages after every test, undoing the English module SetUp
    // installs, so the next test starts without it.
    void TearDown() override { SetComLanguages(nullptr); }
    void SetUp() override {
        // The summary texts the tests match, such as "Letters sent: 1 / 4" and "Not sent:", are
        // these English ones.
        SetComLanguages(std::make_unique<TEnglishLanguagesDM>());  // the summary's texts in English
        // Only the host is fixed here. Each test takes the port from its own TMailServer, which
        // reads it from the spawned server's first output line.
        server.Host = "127.0.0.1";
        from.Charset = "Windows-1251";
        from.SenderAddress = "reports@bank.example";
        from.SenderName = "Отдел отчётов";
        from.SenderOrganisation = "АО «Карт-Сервис»";
        letter.CopyTo = "copy@bank.example";
        letter.BlindCopyTo = "audit@bank.example";
        letter.Subject = "Отчёты по картам за март";
        letter.Body = "Добрый день!\nОтчёты во вложении.";
        // With packing off, each file arrives under its own name. With clearing off, tests can
        // check that sent files stay.
        options.Pack = false;
        options.ClearAfterSending = false;
        options.TimeoutSeconds = 5;
    }
    // Writes the bytes to dir/out/name and answers the full path. The folder dialog test later
    // sends dir/out as a whole.
    std::string File(const std::string& name, const std::string& bytes) {
        const fs::path p = fs::path(dir.Path()) / "out" / name;
        WriteAll(p, bytes);
        return p.string();
    }

    // The tests read the list windows the library showed from here and queue the dialog answers
    // here.
    vcl::TScriptedUI ui;
    rtltest::TempDir dir;
    TSMTPConnectInfo server;
    TEMailMessageComInfo from;
    TEMailMessageToInfo letter;
    formlib::TMailOptions options;
};

TEST_F(MailSender, OneLetterPerAddresseeWithItsFilesAndTextsInTheCharset) {
    TMailServer smtp(dir.Path() + "/mail");
    // A port of 0 means no "PORT n" line was read from the server, so every send below would have
    // nowhere to go.
    ASSERT_GT(smtp.Port(), 0);
    server.Port = smtp.Port();
    // The explicit length takes the first 18 bytes of the literal, including the zero byte. Built
    // from the bare literal, the string would stop at that zero after 12 bytes.
    const std::string a = File("Реестр карт.xls", std::string("\xD0\xCF\x11\xE0 binary \0 bytes", 18));
    const std::string b = File("Текущие бонусы.xlsx", "PK zip bytes");
    const std::string c = File("Other.xls", "third");
    // The results come back in job order, one per addressee, so results[0] is ivanov's letter and
    // results[1] is petrova's.
    const auto results = formlib::SendMailJobs({{"ivanov@client.example", {a, b}}, {"petrova@client.example", {c}}},
                                               server, from, letter, "Reports.zip", options);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].Sent) << results[0].Error;
    EXPECT_TRUE(results[1].Sent) << results[1].Error;

    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 2u);
    const TLetter& l = letters[0];
    // The envelope names the sender first, then the recipients in order: the addressee, the copy
    // and the blind copy.
    EXPECT_THAT(l.envelope, ElementsAre("FROM reports@bank.example", "RCPT ivanov@client.example",
                                        "RCPT copy@bank.example", "RCPT audit@bank.example"));
    EXPECT_EQ(l.headers.at("Subject"), "Отчёты по картам за март");
    EXPECT_EQ(l.headers.at("From"), "Отдел отчётов <reports@bank.example>");
    EXPECT_EQ(l.headers.at("Organization"), "АО «Карт-Сервис»");
    EXPECT_EQ(l.headers.at("To"), "ivanov@client.example");
    EXPECT_EQ(l.headers.at("Cc"), "copy@bank.example");
    EXPECT_EQ(l.headers.count("Bcc"), 0u);  // the blind copy is in the envelope only
    EXPECT_EQ(l.body, "Добрый день!\nОтчёты во вложении.");
    // Compared with the source file byte for byte, so the zero byte and the bytes around it must
    // survive encoding.
    EXPECT_EQ(ReadAll(l.files / "Реестр карт.xls"), ReadAll(a));
    EXPECT_EQ(ReadAll(l.files / "Текущие бонусы.xlsx"), "PK zip bytes");
    EXPECT_EQ(ReadAll(letters[1].files / "Other.xls"), "third");
    // ClearAfterSending is false from SetUp.
    EXPECT_TRUE(fs::exists(a)) << "files stay unless clearing was asked for";
}

TEST_F(MailSender, PackedFilesGoAsOneArchiveAndSentFilesAreClearedWhenAsked) {
    TMailServer smtp(dir.Path() + "/mail");
    server.Port = smtp.Port();
    options.Pack = true;
    options.ClearAfterSending = true;
    const std::string a = File("2024-03-05/Реестр карт.xls", "first");
    const std::string b = File("2024-03-06/Реестр карт.xls", "second");  // the same name twice
    const auto results = formlib::SendMailJobs({{"ivanov@client.example", {a, b}}}, server, from, letter,
                                               "/nowhere/Reports.zip", options);
    ASSERT_TRUE(results[0].Sent) << results[0].Error;
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 1u);
    const fs::path unpacked = letters[0].files / "Reports.zip.d";
    EXPECT_EQ(ReadAll(unpacked / "Реестр карт.xls"), "first");
    EXPECT_EQ(ReadAll(unpacked / "Реестр карт (2).xls"), "second");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_FALSE(fs::exists("/nowhere/Reports.zip"));
}

// Every failure is reported for its own letter, the other letters go, and no file of a
// letter that did not go is lost, even with clearing asked for.
TEST_F(MailSender, FailuresAreReportedPerLetterAndKeepTheFiles) {
    // Clearing is on, yet every file of a letter that failed must remain. Only b, whose letter
    // went, may go.
    options.ClearAfterSending = true;
    options.Attempts = 2;
    const std::string a = File("a.xls", "a");
    const std::string b = File("b.xls", "b");

    {  // a refused recipient
        // This server refuses one recipient with a 550 reply, which must appear in that letter's
        // error.
        TMailServer smtp(dir.Path() + "/mail1", {"--refuse", "bad@client.example"});
        server.Port = smtp.Port();
        // Four jobs: a refused recipient, a good one, an empty address and a missing file. File a
        // serves two failing jobs, so it must survive.
        const auto results = formlib::SendMailJobs(
            {{"bad@client.example", {a}}, {"good@client.example", {b}}, {"", {a}},
             {"gone@client.example", {dir.Path() + "/out/vanished.xls"}}},
            server, from, letter, "Reports.zip", options);
        ASSERT_EQ(results.size(), 4u);
        EXPECT_FALSE(results[0].Sent);
        EXPECT_THAT(results[0].Error, HasSubstr("550"));
        EXPECT_TRUE(fs::exists(a));
        EXPECT_TRUE(results[1].Sent) << results[1].Error;
        EXPECT_FALSE(fs::exists(b));
        EXPECT_FALSE(results[2].Sent);
        EXPECT_THAT(results[2].Error, HasSubstr("no recipient address"));
        EXPECT_FALSE(results[3].Sent);
        EXPECT_EQ(results[3].Missing.size(), 1u);
        // Only the good letter reached the server. The empty address and the missing file produced
        // no letter.
        ASSERT_EQ(smtp.Letters().size(), 1u);
        const auto lines = formlib::SummaryLines(results);
        EXPECT_THAT(lines, Contains(HasSubstr("Not sent: bad@client.example")));
        EXPECT_THAT(lines, Contains(HasSubstr("file not found: " + dir.Path() + "/out/vanished.xls")));
        // The summary's last line counts the letters sent against all jobs: 1 of 4.
        EXPECT_EQ(lines.back(), "Letters sent: 1 / 4");
    }
    {  // a refused login, then the right one
        TMailServer smtp(dir.Path() + "/mail2", {"--user", "operator", "--password", "secret"});
        server.Port = smtp.Port();
        server.AuthRequired = true;
        server.UserName = "operator";
        server.Password = "wrong";
        auto results = formlib::SendMailJobs({{"x@client.example", {a}}}, server, from, letter, "", options);
        EXPECT_FALSE(results[0].Sent);
        // A failed login names the server as host:port, so the operator can tell which server
        // refused.
        EXPECT_THAT(results[0].Error, HasSubstr("127.0.0.1:" + std::to_string(smtp.Port())));
        EXPECT_TRUE(fs::exists(a));
        server.Password = "secret";
        // The same job again with the right password. File a was kept by the failure, so it can be
        // sent now.
        results = formlib::SendMailJobs({{"x@client.example", {a}}}, server, from, letter, "", options);
        EXPECT_TRUE(results[0].Sent) << results[0].Error;
    }
    {  // no server at all
        const std::string c = File("c.xls", "c");
        int port = 0;
        { TMailServer gone(dir.Path() + "/mail3"); port = gone.Port(); }
        server.Port = port;
        server.AuthRequired = false;
        const auto results = formlib::SendMailJobs({{"x@client.example", {c}}}, server, from, letter, "", options);
        EXPECT_FALSE(results[0].Sent);
        EXPECT_THAT(results[0].Error, HasSubstr("Mail server 127.0.0.1:" + std::to_string(port)));
        EXPECT_TRUE(fs::exists(c));
    }
}

// The sender's name is text of the settings: an address inside it stays part of the name,
// and characters the letter's code page lacks arrive as they were typed, not as "?".
TEST_F(MailSender, ASendersNameAddsNoSenderAndEveryCharacterArrives) {
    TMailServer smtp(dir.Path() + "/mail");
    server.Port = smtp.Port();
    // With no copy, the parsed address list holds exactly the From and To entries the assertion
    // expects.
    letter.CopyTo.clear();
    // The check mark is not in Windows-1251, the charset SetUp chose, yet it must arrive
    // unchanged.
    letter.Subject = "Zürich ✓ отчёт";
    letter.Body = "Grüße ✓\nОтчёт во вложении.";
    const std::string a = File("a.xls", "a");
    for (const std::string name : {"Billing <b@x>, y", "Отдел «Б» <b@x>, y", "Say \"hi\" \\ bye", "Plain Name"}) {
        from.SenderName = name;
        const auto results = formlib::SendMailJobs({{"x@client.example", {a}}}, server, from, letter, "", options);
        ASSERT_TRUE(results[0].Sent) << results[0].Error;
        // Each pass sends one letter, so the last letter taken is this pass's.
        const TLetter l = smtp.Letters().back();
        EXPECT_THAT(l.addresses, ElementsAre("From\t" + name + "\treports@bank.example", "To\t\tx@client.example"))
            << name;
        EXPECT_EQ(l.headers.at("Subject"), "Zürich ✓ отчёт");
        EXPECT_EQ(l.body, "Grüße ✓\nОтчёт во вложении.");
    }
    // A text the code page holds still goes in it.
    EXPECT_EQ(formlib::EncodeHeaderText("Да", "Windows-1251"), "=?windows-1251?B?xOA=?=");
    // A character the code page lacks turns the encoded word to UTF-8 instead of "?".
    EXPECT_EQ(formlib::EncodeHeaderText("✓", "Windows-1251"), "=?utf-8?B?4pyT?=");
}

// An addressee is put into the server's commands and an archive name into a folder: a
// line break or a bracket cannot add a recipient, and dots cannot lead out of the folder.
TEST_F(MailSender, AnAddresseeOrArchiveNameCannotReachBeyondItsPlace) {
    TMailServer smtp(dir.Path() + "/mail");
    server.Port = smtp.Port();
    options.ClearAfterSending = true;
    const std::string a = File("a.xls", "a");
    // A CR LF inside the address, followed by a second recipient command. The address must be
    // refused before any command reaches the server.
    auto results = formlib::SendMailJobs({{"x@client.example>\r\nRCPT TO:<evil@client.example", {a}}}, server, from,
                                         letter, "Reports.zip", options);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Sent);
    // The error quotes the address with its two control characters shown as "?".
    EXPECT_THAT(results[0].Error, HasSubstr("invalid address \"x@client.example>??RCPT TO:<evil@client.example\""));
    EXPECT_TRUE(fs::exists(a));
    // A line break in the copy list must be refused in the same way as one in the addressee.
    letter.CopyTo = "copy@bank.example; audit@bank.example\nDATA";
    results = formlib::SendMailJobs({{"x@client.example", {a}}}, server, from, letter, "Reports.zip", options);
    EXPECT_FALSE(results[0].Sent);
    EXPECT_THAT(results[0].Error, HasSubstr("invalid address"));
    // Neither refused letter reached the server.
    EXPECT_TRUE(smtp.Letters().empty());

    letter.CopyTo.clear();
    options.Pack = true;
    // Archive names with no usable file name part. Each letter still goes, and its archive arrives
    // as Reports.zip.
    for (const char* archive : {"/send/..", "/send/", "."}) {
        // The file is written again on each pass, because clearing removed it after the previous
        // send.
        const std::string f = File("b.xls", "b");
        results = formlib::SendMailJobs({{"x@client.example", {f}}}, server, from, letter, archive, options);
        ASSERT_TRUE(results[0].Sent) << archive << ": " << results[0].Error;
        EXPECT_EQ(ReadAll(smtp.Letters().back().files / "Reports.zip.d" / "b.xls"), "b") << archive;
    }
}

// The library's procedures as the plug-in calls them: the job list with the files beside
// each addressee, and the folder dialog that asks before it sends.
TEST_F(MailSender, TheLibrarysProceduresSendJobsAndFolders) {
    TMailServer smtp(dir.Path() + "/mail");
    server.Port = smtp.Port();
    // The first folder under dir/out names the addressee. The folder dialog below sends by that
    // layout.
    const std::string a = File("ivanov@client.example/2024-03-05/Реестр карт.xls", "a");
    rtl::TStringList jobs(true);
    // The list owns its objects. Each object holds the addressee's file paths, quoted.
    jobs.AddObject("ivanov@client.example", new TStringObject("\"" + a + "\""));
    TLibError error;
    // The summary is shown as one list window, whose lines the next asserts read.
    ASSERT_TRUE(_RunMailSenderEx(&jobs, &server, &from, &letter, "/send/Reports.zip", nullptr, &error)) << error.Message;
    ASSERT_EQ(ui.Lists().size(), 1u);
    EXPECT_THAT(ui.Lists()[0].Lines, Contains("Letters sent: 1 / 1"));
    EXPECT_EQ(smtp.Letters().size(), 1u);

    // The folder dialog: the operator says no, then yes. (The settings' default cleared
    // the sent file: the folder gets it again.)
    File("ivanov@client.example/2024-03-05/Реестр карт.xls", "a");
    // Forgets the windows shown so far, so the answers queued next go to the dialog.
    ui.Clear();
    // The operator says no: nothing is sent, and the count stays at the one earlier letter.
    ui.QueueAnswer(vcl::IDNO);
    ASSERT_TRUE(_DlgSendingFilesByEMail_A((dir.Path() + "/out").c_str(), 0, &server, &from, &letter, false, false, &error));
    EXPECT_EQ(smtp.Letters().size(), 1u);
    ui.QueueAnswer(vcl::IDYES);
    // The operator says yes: the dialog sends the file to the addressee named by its folder.
    ASSERT_TRUE(_DlgSendingFilesByEMail_A((dir.Path() + "/out").c_str(), 0, &server, &from, &letter, true, false, &error));
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_THAT(letters[1].envelope, Contains("RCPT ivanov@client.example"));
    EXPECT_EQ(ReadAll(letters[1].files / "Reports.zip.d" / "Реестр карт.xls"), "a");

    // A missing record is an error handed back, not thrown.
    EXPECT_FALSE(_RunMailSenderEx(&jobs, nullptr, &from, &letter, "", nullptr, &error));
    EXPECT_THAT(error.Message, HasSubstr("a record is missing"));
}

TEST(MimeMessage, HeaderTextsAndAddressLists) {
    EXPECT_EQ(formlib::EncodeHeaderText("Plain text", "Windows-1251"), "Plain text");
    EXPECT_EQ(formlib::EncodeHeaderText("Да", "Windows-1251"), "=?windows-1251?B?xOA=?=");
    EXPECT_EQ(formlib::EncodeHeaderText("Да", "UTF-8"), "=?utf-8?B?0JTQsA==?=");
    // A line break cannot start a header of its own.
    EXPECT_EQ(formlib::EncodeHeaderText("a\r\nBcc: x@y", "UTF-8"), "a  Bcc: x@y");
    // Long texts are folded into encoded words of at most 75 characters.
    const std::string longText = formlib::EncodeHeaderText(std::string(200, 'x') + "я", "Windows-1251");
    // Walks the folded text line by line: each piece ends at a CR LF followed by a space, and the
    // next starts 3 characters later. Every piece must hold at most 75 characters.
    for (std::size_t start = 0, end; start < longText.size(); start = end + 3) {
        end = longText.find("\r\n ", start);
        if (end == std::string::npos) end = longText.size();
        EXPECT_LE(end - start, 75u);
    }
    // Splits on both ";" and ",", trims spaces and drops empty entries, so ",," adds nothing.
    EXPECT_THAT(formlib::SplitAddresses(" a@x.ru; b@y.ru ,,c@z.ru "), ElementsAre("a@x.ru", "b@y.ru", "c@z.ru"));
    EXPECT_TRUE(formlib::SplitAddresses("").empty());
}

}  // namespace
