// The link to the form library as a window sees it: the library is looked for beside the
// program, a procedure it lacks is named, and what a procedure hands back as an error is
// raised again with its class name and text. The program sits in a folder of its own
// beside a stand-in library (FormLibStandIn.cpp).
#include "ComUnits/uComFormLibInt.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"

#include <gtest/gtest.h>

namespace {

struct TMailRecords {
    TSMTPConnectInfo server{"mail.bank.example", 2525, false, "", "", "Zentravox"};
    TEMailMessageComInfo from{"Windows-1251", "reports@bank.example", "Отдел отчётов", "Банк", false};
    TEMailMessageToInfo letter{"", "copy@bank.example", "", "Отчёты за март", "Добрый день"};
};

TEST(FormLibLink, AnErrorOfTheMailSenderComesBackWithItsClassAndText) {
    TMailRecords r;
    rtl::TStringList jobs(true), prepared(true);
    jobs.AddObject("ivanov@client.example", new TStringObject("\"/send/a.xls\",\"/send/b.xls\""));
    jobs.AddObject("petrova@client.example", new TStringObject("\"/send/c.xls\""));
    prepared.AddObject("ivanov@client.example", new TStringObject("\"/tmp/a.xls\""));
    try {
        RunMailSenderEx(jobs, r.server, r.from, r.letter, "/send/Reports.zip", &prepared);
        FAIL() << "the library's error must come back";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "ESmtpError");
        EXPECT_EQ(e.Message(),
                  "ivanov@client.example: \"/send/a.xls\",\"/send/b.xls\"; petrova@client.example: \"/send/c.xls\"; "
                  "server mail.bank.example:2525; from reports@bank.example; subject Отчёты за март; "
                  "archive /send/Reports.zip; prepared 1");
    }
}

TEST(FormLibLink, AProcedureTheLibraryLacksIsNamed) {
    TMailRecords r;
    try {
        DlgSendingFilesByEMail_A("/send/", 0, r.server, r.from, r.letter, true, false);
        FAIL() << "the missing procedure must be reported";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(),
                  "uComFormLibInt: \"_DlgSendingFilesByEMail_A\" procedure not found in ComFormLibs.dll");
        EXPECT_EQ(e.Unit(), "ComUnits/uComFormLibInt");
    }
    EXPECT_EQ(ComFormLibPath(), rtl::HostExeFolder() + "ComFormLibs.dll");
}

}  // namespace
