// console run and console report as an issuer's scheduled job runs them: each process on a
// copy of the demo database, from a program folder of its own (its settings files are its
// own, as on a workstation), in a current folder of its own, with a viewer that only
// keeps what it was shown and a loopback mail server. Checked: exit codes, the files and
// folders left, the settings before and after, and the letters the server took.
#include "ConsoleProgram.h"

#include "formlib/SmtpTestServer.h"

#include "ora/Engine.h"
#include "rtl/DateTime.h"
#include "server/DemoData.h"

#include "ComUnits/TempFolder.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below a folder, relative to it, sorted; empty folders as "DIR/".
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_directory() && fs::is_empty(it->path()))
            out.push_back(rel + "/");
        else if (!it->is_directory())
            out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Listed(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + "\n";
    return out;
}

// A section of an INI file as its text ("" when missing).
std::string IniSection(const std::string& file, const std::string& section) {
    std::istringstream in(ReadText(file));
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            inside = line == "[" + section + "]";
        else if (inside)
            out += line + "\n";
    }
    return out;
}

class ConsoleJob : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder: the programs hard-linked (their libraries are found where
        // they were built), the templates beside them; settings files appear here.
        const std::string bin = rtl::HostExeFolder();
        for (const char* f : {"console", "R_Cards.dll", "ComFormLibs.dll", "ComDBForm_RUV.dll"}) {
            std::error_code ec;
            fs::create_hard_link(bin + f, program / f, ec);
            if (ec) fs::copy_file(bin + f, program / f);
        }
        fs::create_directory_symlink(bin + "ReportTemplates", program / "ReportTemplates");
        fs::copy_file(ConsoleDemoDb(), db);
        viewer = program / "viewer.sh";
        WriteFile(viewer, "#!/bin/sh\ncp \"$1\" '" + seen.Path() + "'\n");
        fs::permissions(viewer, fs::perms::owner_all);
        SetMailPort(smtp.Port());
    }

    void SetMailPort(int port) {
        Sql("UPDATE PARAMS SET VALUE = '" + std::to_string(port) + "' WHERE NAME = 'E-MAIL&Port'");
    }
    void Sql(const std::string& statement) {
        auto c = ora::OpenSQLiteConnection(db, {false, 2000});
        c->Execute(statement);
    }
    std::vector<std::string> Column(const std::string& query) {
        auto c = ora::OpenSQLiteConnection(db);
        auto st = c->Prepare(query);
        std::vector<std::string> out;
        while (st->Step())
            out.push_back(st->ColumnType(0) == ora::TEngineType::Null ? "" : std::string(st->ColumnText(0)));
        return out;
    }

    // The console of the program folder, from the current folder, as a job runs it: no
    // terminal, the locale's language unless `env` says otherwise.
    TRun Console(const std::string& args, const std::string& env = "LANG=C.UTF-8") {
        return Shell("cd '" + cwd.Path() + "' && env LC_ALL= LC_MESSAGES= " + env + " TMPDIR='" + tmp.Path() +
                     "' CR_XL_VIEWER='" + viewer + "' '" + program.Path() + "console' " + args + " < /dev/null 2>&1");
    }
    TRun Run(const std::string& args, const std::string& env = "LANG=C.UTF-8") {
        return Console("run --db '" + db + "' " + args, env);
    }
    TRun Report(const std::string& args) { return Console("report --db '" + db + "' " + args); }
    static TRun Shell(const std::string& command) {
        TRun r;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.Output += buf.data();
        const int status = ::pclose(p);
        r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    std::string Gfg() const { return program / "ComFormGFG.INI"; }

    // Served cards of March with their clients' addresses (cards of clients with one).
    std::vector<std::pair<std::string, std::string>> CardsWithAddress(int count) {
        auto c = ora::OpenSQLiteConnection(db);
        auto st = c->Prepare(
            "SELECT c.NAME, cl.E_MAIL FROM CARD c JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE cl.E_MAIL IS NOT NULL "
            "AND "
            "EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.IS_IBS = 0 AND t.DATEOF >= ?1 AND "
            "t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
            std::to_string(count));
        st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
        st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
        std::vector<std::pair<std::string, std::string>> out;
        while (st->Step()) out.emplace_back(std::to_string(st->ColumnInt(0)), std::string(st->ColumnText(1)));
        return out;
    }

    TTempFolder program, cwd, tmp, seen, work, mailFolder;
    std::string db = work / "job.db", viewer;
    mailtest::TMailServer smtp{mailFolder / "mail"};
};

const std::string kMarch = " --from 2025-03-01 --to 2025-03-31";

// A servicing in the last second of the period's last day is in the report, as in the
// windowless report over the same day.
TEST_F(ConsoleJob, TheLastDayOfThePeriodEndsAtItsLastMillisecond) {
    const std::string card = Column("SELECT NAME FROM CARD ORDER BY NAME LIMIT 1")[0];
    const double late = rtl::EncodeDate(2025, 3, 31).Value() + (86400.0 - 0.3) / 86400.0;
    Sql("INSERT INTO SERVICING SELECT 999999, ID_CARD, CLIENT_ID, RUV_TYPE, ID_POS, ID_TERMINAL, ID_SERVICE, " +
        std::to_string(late) +
        ", 7, BASE_PRICE, BEFORE_PRICE, 4242.42, AFTER_PRICE, 4242.42, 0, 0, TYPE_DISCOUNT, 0, 0, 0 "
        "FROM SERVICING WHERE ID_CARD = (SELECT ID_CARD FROM CARD WHERE NAME = " +
        card + ") LIMIT 1");
    auto shows = [](const std::string& file) {
        for (const auto& [ref, cell] : xltest::ReadBack(file).Cells)
            if (cell.Value.find("4242.42") != std::string::npos) return true;
        return false;
    };
    const TRun run = Run("--cards " + card + " --report 0 --from 2025-03-31 --to 2025-03-31 --save out");
    ASSERT_EQ(run.Code, 0) << run.Output;
    ASSERT_EQ(Tree(cwd / "out").size(), 1u) << run.Output;
    EXPECT_TRUE(shows(cwd / ("out/" + Tree(cwd / "out")[0])));
    const TRun report =
        Report("--entry 0 --cards " + card + " --from 2025-03-31 --to 2025-03-31 --out '" + cwd / "r.xlsx" + "'");
    ASSERT_EQ(report.Code, 0) << report.Output;
    EXPECT_TRUE(shows(cwd / "r.xlsx"));
}

// The same bad value gets the same exit code from both commands, and nothing is written.
TEST_F(ConsoleJob, BadValuesGetTheSameCodeFromBothCommands) {
    const struct {
        std::string Run, Report, Says;
    } cases[] = {
        {"--cards 1234 --report 0" + kMarch + " --save out", "--entry 0 --cards 1234" + kMarch + " --out out.xlsx",
         "1234"},
        {"--all --report 0 --from 2025-02-30 --to 2025-03-01 --save out",
         "--entry 0 --cards all --from 2025-02-30 --to 2025-03-01 --out out.xlsx", "2025-02-30"},
        {"--all --report 0 --pos nowhere" + kMarch + " --save out",
         "--entry 0 --cards all --pos nowhere" + kMarch + " --out out.xlsx", "own-emitent"},
        {"--all --report 0 --holders" + kMarch + " --save out",
         "--entry 0 --cards all --holders" + kMarch + " --out out.xlsx", "--holders is an option of entry 1"},
        {"--all --report 12 --discount 5-2" + kMarch + " --save out",
         "--entry 12 --cards all --discount 5-2" + kMarch + " --out out.xlsx", "must begin below its end"},
        {"--all --report 0" + kMarch + " --save out/new/deeper --bogus",
         "--entry 0 --cards all" + kMarch + " --out out.xlsx --bogus", "--bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Run);
        const TRun run = Run(c.Run), report = Report(c.Report);
        EXPECT_EQ(run.Code, 2) << run.Output;
        EXPECT_EQ(report.Code, 2) << report.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
        EXPECT_NE(report.Output.find(c.Says), std::string::npos) << report.Output;
        // A refused run makes no folder, not even the window's own send folder.
        EXPECT_EQ(Listed(Tree(cwd.Path())), "");
    }
    const TRun missing = Console("run --db '" + work / "none.db" + "' --all --report 0" + kMarch + " --save out");
    const TRun missingReport =
        Console("report --db '" + work / "none.db" + "' --entry 0 --cards all" + kMarch + " --out o.xlsx");
    EXPECT_EQ(missing.Code, 2) << missing.Output;
    EXPECT_EQ(missingReport.Code, 2) << missingReport.Output;
    EXPECT_EQ(Listed(Tree(cwd.Path())), "");
}

// Preview: the viewer got the workbook, the run succeeded, and the workbook handed to the
// viewer is gone when the console ends; neither an Out folder nor progress lines are left.
TEST_F(ConsoleJob, APreviewThatOpenedTheViewerSucceedsAndLeavesNothing) {
    const TRun r = Run("--cards 7826010000000001,7826010000000002 --report 0 --report 12" + kMarch);
    EXPECT_EQ(r.Code, 0) << r.Output;
    EXPECT_EQ(Tree(seen.Path()).size(), 2u) << r.Output;
    for (const auto& f : Tree(seen.Path())) xltest::ExpectValidWorkbook(seen / f);
    EXPECT_EQ(Listed(Tree(tmp.Path())), "");
    EXPECT_EQ(Listed(Tree(cwd.Path())), "");
    // Not a terminal: the job's log holds no progress.
    EXPECT_EQ(r.Output.find("Загрузка"), std::string::npos) << r.Output;
}

// E-mail: the reports are prepared in the folder given; --no keeps them unsent, --yes
// sends them; a run with --address does not make the next run without it go to that
// address, nor does an operator's stored fixed address; the stored settings are the same
// after every run; no empty addressee folder is left.
TEST_F(ConsoleJob, EMailRunsInARowAreIndependentAndLeaveTheSettingsAsTheyWere) {
    const auto cards = CardsWithAddress(3);
    ASSERT_EQ(cards.size(), 3u);
    std::string list;
    std::set<std::string> addresses;
    for (const auto& [card, mail] : cards) {
        list += (list.empty() ? "" : ",") + card;
        addresses.insert(mail);
    }
    // The operator's window left a fixed address ticked.
    WriteFile(Gfg(), "[RUV/R_Cards.dll/ReportSettings]\nELst=\"boss@example.org\"\nEInd=0\nAtAdr=1\n");
    const std::string stored = IniSection(Gfg(), "RUV/R_Cards.dll/ReportSettings");

    const TRun prepared = Run("--cards " + list + " --report 0" + kMarch + " --email sendA --no");
    EXPECT_EQ(prepared.Code, 0) << prepared.Output;
    EXPECT_EQ(smtp.Letters().size(), 0u);
    for (const std::string& mail : addresses) EXPECT_TRUE(fs::exists(cwd / ("sendA/" + mail))) << prepared.Output;
    EXPECT_FALSE(fs::exists(cwd / "Out"));
    EXPECT_EQ(IniSection(Gfg(), "RUV/R_Cards.dll/ReportSettings"), stored);

    const TRun fixed =
        Run("--cards " + list + " --report 0" + kMarch + " --email sendB --address fixed@example.org --yes");
    EXPECT_EQ(fixed.Code, 0) << fixed.Output;
    ASSERT_EQ(smtp.Letters().size(), 1u) << fixed.Output;
    EXPECT_EQ(smtp.Letters()[0].headers.at("To"), "fixed@example.org");
    EXPECT_EQ(IniSection(Gfg(), "RUV/R_Cards.dll/ReportSettings"), stored);

    const TRun each = Run("--cards " + list + " --report 0" + kMarch + " --email sendC --yes");
    EXPECT_EQ(each.Code, 0) << each.Output;
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 1 + addresses.size()) << each.Output;
    std::set<std::string> to;
    for (std::size_t i = 1; i < letters.size(); ++i) to.insert(letters[i].headers.at("To"));
    EXPECT_EQ(to, addresses);
    EXPECT_EQ(IniSection(Gfg(), "RUV/R_Cards.dll/ReportSettings"), stored);
    // The copies sent from the window's temporary folder leave no folder behind.
    for (const auto& f : Tree(program / "ReportTemp")) EXPECT_EQ(f.back(), '/') << "a file was left: " << f;
    EXPECT_EQ(Listed(Tree(program / "ReportTemp")), "");
    EXPECT_FALSE(fs::exists(cwd / "Out"));
}

// A letter that cannot be sent fails the run, naming it: the server down, or refusing the
// addressee.
TEST_F(ConsoleJob, ALetterNotSentFailsTheRunAndIsNamed) {
    const auto cards = CardsWithAddress(1);
    ASSERT_EQ(cards.size(), 1u);
    {
        TTempFolder refusing;
        mailtest::TMailServer strict(refusing / "mail", {"--refuse", cards[0].second});
        SetMailPort(strict.Port());
        const TRun r = Run("--cards " + cards[0].first + " --report 0" + kMarch + " --email send --yes");
        EXPECT_EQ(r.Code, 1) << r.Output;
        EXPECT_NE(r.Output.find("не отправлено писем: 1 / 1"), std::string::npos) << r.Output;
        EXPECT_NE(r.Output.find(cards[0].second), std::string::npos) << r.Output;
    }
    SetMailPort(1);  // nothing listens there
    const TRun down = Run("--cards " + cards[0].first + " --report 0" + kMarch + " --email send2 --yes --lang en");
    EXPECT_EQ(down.Code, 1) << down.Output;
    EXPECT_NE(down.Output.find("letters not sent: 1 / 1"), std::string::npos) << down.Output;
}

// The format of a run is its own: the settings file beside the program is not touched.
// A report too large for .xls says how to get .xlsx, in both commands.
TEST_F(ConsoleJob, TheFormatIsAnOptionOfTheRun) {
    const TRun xlsx = Run("--cards 7826010000000001 --report 0 --report 12" + kMarch + " --save out --format xlsx");
    ASSERT_EQ(xlsx.Code, 0) << xlsx.Output;
    for (const auto& f : Tree(cwd / "out")) EXPECT_EQ(fs::path(f).extension(), ".xlsx") << f;
    const TRun plain = Run("--cards 7826010000000001 --report 0" + kMarch + " --save out2");
    ASSERT_EQ(plain.Code, 0) << plain.Output;
    ASSERT_EQ(Tree(cwd / "out2").size(), 1u);
    EXPECT_EQ(fs::path(Tree(cwd / "out2")[0]).extension(), ".xls");
    EXPECT_FALSE(fs::exists(program / "Settings.ini"));
    EXPECT_EQ(Run("--all --report 0" + kMarch + " --save out3 --format ods").Code, 2);

    // More rows than .xls holds.
    server::TDemoOptions o;
    o.Cards = 60;
    o.Servicings = 90000;
    o.Seed = 3;
    std::filesystem::remove(db);
    server::MakeDemoDatabase(db, o);
    const TRun big = Run("--all --report 0 --from 2025-01-01 --to 2025-12-31 --save big");
    EXPECT_EQ(big.Code, 1) << big.Output;
    EXPECT_NE(big.Output.find("--format xlsx"), std::string::npos) << big.Output;
    const TRun bigReport =
        Report("--entry 0 --cards all --from 2025-01-01 --to 2025-12-31 --out '" + cwd / "big.xls" + "'");
    EXPECT_EQ(bigReport.Code, 1) << bigReport.Output;
    EXPECT_NE(bigReport.Output.find("give --out a name ending in .xlsx"), std::string::npos) << bigReport.Output;
    EXPECT_EQ(bigReport.Output.find("Export_Type"), std::string::npos) << bigReport.Output;
}

// The report options by the words console report takes, set on the window's controls:
// the workbook of console run equals the one of console report with the same words.
TEST_F(ConsoleJob, RunTakesTheOptionWordsOfReport) {
    const struct {
        int Entry;
        std::string Words;
    } cases[] = {{0, "--written-bonus --sum-amount --pos own-emitent"},
                 {1, "--no-totals-only --client-detail --holders --pos-address"},
                 {12, "--discount 2-5 --schemes all"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Words);
        const std::string folder = "run" + std::to_string(c.Entry);
        const TRun run = Run("--all --report " + std::to_string(c.Entry) + " " + c.Words + kMarch +
                             " --format xlsx --save " + folder);
        ASSERT_EQ(run.Code, 0) << run.Output;
        ASSERT_EQ(Tree(cwd / folder).size(), 1u) << run.Output;
        const std::string made = cwd / (folder + "/" + Tree(cwd / folder)[0]);
        const std::string words = c.Entry == 1 ? "--client-detail --holders --pos-address" : c.Words;
        const TRun report = Report("--entry " + std::to_string(c.Entry) + " --cards all " + words + kMarch +
                                   " --out '" + cwd / (folder + ".xlsx") + "'");
        ASSERT_EQ(report.Code, 0) << report.Output;
        const auto a = xltest::ReadBack(made), b = xltest::ReadBack(cwd / (folder + ".xlsx"));
        // Cell by cell, except the moment each was made.
        std::size_t differ = 0;
        for (const auto& [ref, cell] : a.Cells)
            if (b.Cell(ref).Value != cell.Value && cell.Value.find(':') == std::string::npos) ++differ;
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(a.Cells.size(), b.Cells.size());
    }
    // Entry 1 shows totals only unless told otherwise, as the window does.
    const TRun needs = Run("--all --report 1 --pos-address" + kMarch + " --save out");
    EXPECT_EQ(needs.Code, 2) << needs.Output;
    EXPECT_NE(needs.Output.find("needs --no-totals-only"), std::string::npos) << needs.Output;
    // An unknown control or value is answered with the valid ones.
    const TRun control = Run("--all --report 0 --set NoSuchBox=1" + kMarch + " --save out");
    EXPECT_EQ(control.Code, 2);
    EXPECT_NE(control.Output.find("entry 0: ChBoxSumAmount0, chkRealizedTurnoverBonus0"), std::string::npos)
        << control.Output;
    const TRun value = Run("--all --report 0 --set RG_POS0=9" + kMarch + " --save out");
    EXPECT_EQ(value.Code, 2);
    EXPECT_NE(value.Output.find("0 Все, 1 Свой эмитент"), std::string::npos) << value.Output;
    const TRun scheme = Run("--all --report 12 --schemes 999" + kMarch + " --save out");
    EXPECT_EQ(scheme.Code, 2);
    EXPECT_NE(scheme.Output.find("has no 999 to choose (the choices: [1]"), std::string::npos) << scheme.Output;
    EXPECT_FALSE(fs::exists(cwd / "out"));
    // Every control per entry, with its caption and values; help names the words.
    const TRun list = Run("--list-options");
    EXPECT_EQ(list.Code, 0) << list.Output;
    EXPECT_NE(list.Output.find("chbTurnOverByServicingShowPOSAddress   Отображать адрес ТО"), std::string::npos)
        << list.Output;
    EXPECT_NE(list.Output.find("numedtDscntRangeB12"), std::string::npos);
    const TRun help = Console("run --help");
    for (const char* word : {"--sum-amount", "--pos KIND", "--written-bonus", "--goods", "--client-detail", "--holders",
                             "--pos-address", "--discount FROM-TO", "--totals-only", "--no-totals-only", "--schemes",
                             "--format", "--lang", "E-MAIL&Srv", "--list-options"})
        EXPECT_NE(help.Output.find(word), std::string::npos) << word;
}

// A name several clients or card subgroups bear is refused, naming them with their
// identities; a condition's unknown column is named, with the columns there are, and
// help names the same columns.
TEST_F(ConsoleJob, AmbiguousNamesAndUnknownColumnsAreNamed) {
    const auto clients = Column("SELECT ID FROM CLIENT ORDER BY ID LIMIT 2");
    Sql("UPDATE CLIENT SET NAME = 'Двойник' WHERE ID IN (" + clients[0] + "," + clients[1] + ")");
    const TRun client = Run("--client двойник --report 0" + kMarch + " --save out");
    EXPECT_EQ(client.Code, 2) << client.Output;
    EXPECT_NE(client.Output.find("(id " + clients[0] + ")"), std::string::npos) << client.Output;
    EXPECT_NE(client.Output.find("(id " + clients[1] + ")"), std::string::npos) << client.Output;
    const TRun byId = Run("--client " + clients[1] + " --report 0" + kMarch + " --save out");
    EXPECT_NE(byId.Code, 2) << byId.Output;

    const auto groups = Column("SELECT ID_SUBGROUP FROM CARD_SUBGROUP ORDER BY ID_SUBGROUP LIMIT 2");
    Sql("UPDATE CARD_SUBGROUP SET NAME = 'Близнец' WHERE ID_SUBGROUP IN (" + groups[0] + "," + groups[1] + ")");
    const TRun group = Run("--group Близнец --report 0" + kMarch + " --save out2");
    EXPECT_EQ(group.Code, 2) << group.Output;
    EXPECT_NE(group.Output.find("(id " + groups[0] + ", group"), std::string::npos) << group.Output;
    EXPECT_NE(group.Output.find("(id " + groups[1] + ", group"), std::string::npos) << group.Output;

    const TRun condition = Run("--condition 'NOSUCH > 1' --report 0" + kMarch + " --save out3");
    EXPECT_EQ(condition.Code, 2) << condition.Output;
    EXPECT_NE(condition.Output.find("names the column NOSUCH"), std::string::npos) << condition.Output;
    EXPECT_EQ(condition.Output.find("console run: OraQuery1"), std::string::npos) << condition.Output;
    EXPECT_FALSE(fs::exists(cwd / "out3"));
    // The columns help names are those of the cards page.
    const TRun list = Run("--list-options");
    const std::string head = "condition columns of the cards page: ";
    const std::size_t at = list.Output.find(head);
    ASSERT_NE(at, std::string::npos) << list.Output;
    std::string columns = list.Output.substr(at + head.size(), list.Output.find('\n', at) - at - head.size());
    std::string help = Console("run --help").Output;
    help.erase(std::remove(help.begin(), help.end(), '\n'), help.end());
    std::stringstream each(columns);
    for (std::string c; std::getline(each, c, ',');) {
        c.erase(0, c.find_first_not_of(' '));
        EXPECT_NE(help.find(c), std::string::npos) << c;
    }
}

// English through the plug-in's language module, chosen by --lang or by the locale; the
// console's own lines follow it.
TEST_F(ConsoleJob, OneLanguagePerRun) {
    for (const auto& [args, env] :
         {std::pair<std::string, std::string>{" --lang en", "LANG=ru_RU.UTF-8"}, {"", "LANG=en_US.UTF-8"}}) {
        SCOPED_TRACE(args + " " + env);
        fs::remove_all(cwd / "out");
        const TRun r = Run("--cards 7826010000000001 --report 0" + kMarch + " --save out" + args, env);
        ASSERT_EQ(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find("Saved:"), std::string::npos) << r.Output;
        EXPECT_EQ(r.Output.find("Сохранены"), std::string::npos) << r.Output;
        const auto files = Tree(cwd / "out");
        ASSERT_EQ(files.size(), 1u);
        bool english = false;
        for (const auto& [ref, cell] : xltest::ReadBack(cwd / ("out/" + files[0])).Cells)
            english = english || cell.Value.find("(client cards)") != std::string::npos;
        EXPECT_TRUE(english);
    }
    const TRun ru = Run("--cards 7826010000000001 --report 0" + kMarch + " --save out4 --lang ru", "LANG=en_US.UTF-8");
    EXPECT_NE(ru.Output.find("Сохранены:"), std::string::npos) << ru.Output;
    EXPECT_EQ(Run("--all --report 0 --lang de" + kMarch + " --save out5").Code, 2);
}

// The windowless report's bar, on a terminal, counts rows to the total and is wiped.
TEST_F(ConsoleJob, TheProgressBarCountsRowsToTheEnd) {
    const TRun r = Shell("cd '" + cwd.Path() + "' && /usr/bin/python3 -c 'import pty,sys; pty.spawn(sys.argv[1:])' '" +
                         program.Path() + "console' report --db '" + db + "' --entry 0 --cards all" + kMarch +
                         " --out r.xlsx 2>&1");
    ASSERT_EQ(r.Code, 0) << r.Output;
    // The rows the report laid out.
    const std::size_t rows = r.Output.find(", rows ");
    ASSERT_NE(rows, std::string::npos) << r.Output;
    const std::string total = r.Output.substr(rows + 7, r.Output.find_first_not_of("0123456789", rows + 7) - rows - 7);
    EXPECT_NE(r.Output.find("] Отчет по обслуживаниям (карты клиента) " + total + "/" + total), std::string::npos)
        << r.Output;
    EXPECT_NE(r.Output.find("[##############################]"), std::string::npos);
}

// The soak judges a round without data by what the database holds, and names the cause
// of a round that fails.
TEST_F(ConsoleJob, SoakTakesARoundWithoutDataWhenTheDatabaseAgrees) {
    const auto idle = Column(
        "SELECT c.NAME FROM CARD c WHERE NOT EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND "
        "t.DATEOF >= " +
        std::to_string(rtl::EncodeDate(2025, 3, 1).Value()) + " AND t.DATEOF < " +
        std::to_string(rtl::EncodeDate(2025, 4, 1).Value()) + ") ORDER BY c.NAME LIMIT 1");
    ASSERT_EQ(idle.size(), 1u);
    const std::string soak =
        "soak --db '" + db + "' --report 0 --report 12" + kMarch + " --save soaked --seconds 0 --rounds 2";
    const TRun r = Console(soak + " --cards " + idle[0]);
    EXPECT_EQ(r.Code, 0) << r.Output;
    EXPECT_NE(r.Output.find("no data: 2 (none in the database either)"), std::string::npos) << r.Output;
    // A report that fails fails the round: every entry is made now, so the servicings
    // report is broken by a copy of the database without its terminals.
    const std::string broken = tmp / "broken.db";
    fs::copy_file(db, broken);
    ora::OpenSQLiteConnection(broken)->Execute("DROP TABLE TERMINAL");
    const TRun failing = Console("soak --db '" + broken + "' --report 0 --report 10" + kMarch +
                                 " --save soaked2 --seconds 0 --rounds 1 --cards 7826010000000001");
    EXPECT_EQ(failing.Code, 1) << failing.Output;
    EXPECT_NE(failing.Output.find("no such table: TERMINAL"), std::string::npos) << failing.Output;
}

// demo and open leave no Out folder in the current folder either.
TEST_F(ConsoleJob, DemoAndOpenLeaveNoOutFolder) {
    std::error_code ec;
    fs::create_hard_link(db, program / "demo.db", ec);
    if (ec) fs::copy_file(db, program / "demo.db");
    const TRun demo = Console("demo --format xlsx");
    EXPECT_EQ(demo.Code, 0) << demo.Output;
    EXPECT_NE(demo.Output.find("Готово: отчёты в папке"), std::string::npos) << demo.Output;
    EXPECT_FALSE(fs::exists(cwd / "Out"));
    // Entries 0 to 13 (entry 9 over the year), and the other variants of 1 and 3 in a
    // folder of their own.
    EXPECT_EQ(Tree(cwd / "Reports").size(), 16u) << demo.Output;
    EXPECT_EQ(Tree(cwd / "Reports/Итоги").size(), 2u) << demo.Output;
    for (const auto& f : Tree(cwd / "Reports")) {
        EXPECT_EQ(fs::path(f).extension(), ".xlsx");
        xltest::ExpectValidWorkbook(cwd / ("Reports/" + f));
    }
    const TRun open = Console("open");
    EXPECT_FALSE(fs::exists(cwd / "Out")) << open.Output;
}

}  // namespace
