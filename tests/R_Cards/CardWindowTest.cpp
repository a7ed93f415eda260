// The card report window driven as an operator drives it: cards ticked in the grid,
// reports ticked in the list, the period and the output chosen in their controls, and
// the run button pressed; the workbooks it saves are checked and read back, the letters
// it sends are taken by a mail server on the loopback address.
#include "CardWindowSupport.h"

#include "formlib/SmtpTestServer.h"

#include "db/Fields.h"
#include "ora/Engine.h"
#include "ora/OraQuery.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Format.h"
#include "vcl/CheckLst.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"
#include "xl/XlTestSupport.h"
#include "ymacomp/EditPanel.h"
#include "vcl/Forms.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"
#include "vcl/ComCtrls.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <thread>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

using cardwindow::CardWindowTest;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Every sixteen-digit card number the workbook shows.
std::set<std::string> CardNumbersIn(const xltest::TReadBack& book) {
    static const std::regex card("\\b78\\d{14}\\b");
    std::set<std::string> out;
    for (const auto& [ref, cell] : book.Cells)
        for (std::sregex_iterator it(cell.Value.begin(), cell.Value.end(), card), end; it != end; ++it)
            out.insert(it->str());
    return out;
}

const rtl::TDateTime kBegin = rtl::EncodeDate(2025, 3, 1), kEnd = rtl::EncodeDate(2025, 3, 31);

// The operator's hand in the middle of a run: at the first step of a progress window the
// action is done, once; when it answers false, the operator pressed cancel there.
// Installed over the fixture's interface while it lives.
class TMidRunUI : public vcl::TScriptedUI {
public:
    std::function<bool()> AtFirstStep;

    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text,
                                                     int count) override {
        return std::make_unique<TView>(TScriptedUI::OpenProgress(caption, text, count), AtFirstStep);
    }

private:
    class TView : public vcl::TProgressView {
    public:
        TView(std::unique_ptr<vcl::TProgressView> inner, std::function<bool()>& action)
            : inner_(std::move(inner)), action_(action) {}
        void SetCaption(const std::string& caption) override { inner_->SetCaption(caption); }
        void SetText(const std::string& text) override { inner_->SetText(text); }
        void Restart(const std::string& text, int count) override { inner_->Restart(text, count); }
        bool Step(const std::string& text) override {
            const bool goOn = !action_ || std::exchange(action_, nullptr)();
            return inner_->Step(text) && goOn;
        }

    private:
        std::unique_ptr<vcl::TProgressView> inner_;
        std::function<bool()>& action_;
    };
};

}  // namespace

class CardWindowRun : public CardWindowTest {
protected:
    // The first cards (by number) with servicings in March, and their count of servicings.
    std::vector<std::string> ServedCards(int count) {
        auto st = Session()->Connection().Prepare(
            "SELECT c.NAME FROM CARD c WHERE EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND "
            "t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
            std::to_string(count));
        st->Bind(1, kBegin.Value());
        st->Bind(2, kEnd.Value() + 1);
        std::vector<std::string> out;
        while (st->Step()) out.push_back(std::to_string(st->ColumnInt(0)));
        return out;
    }
    long long Servicings(const std::vector<std::string>& cards) {
        std::string list;
        for (const auto& c : cards) list += (list.empty() ? "" : ",") + c;
        auto st = Session()->Connection().Prepare(
            "SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE t.IS_IBS = 0 AND c.NAME IN (" +
            list + ") AND t.DATEOF >= ?1 AND t.DATEOF < ?2");
        st->Bind(1, kBegin.Value());
        st->Bind(2, kEnd.Value() + 1);
        st->Step();
        return st->ColumnInt(0);
    }
    // The cards (by number) with servicings in March, each with its client's address.
    std::vector<std::pair<std::string, std::string>> ServedCardsAndAddresses() {
        auto st = Session()->Connection().Prepare(
            "SELECT c.NAME, cl.E_MAIL FROM CARD c LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE EXISTS (SELECT 1 "
            "FROM "
            "SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.IS_IBS = 0 AND t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY "
            "c.NAME");
        st->Bind(1, kBegin.Value());
        st->Bind(2, kEnd.Value() + 1);
        std::vector<std::pair<std::string, std::string>> out;
        while (st->Step()) out.emplace_back(std::to_string(st->ColumnInt(0)), std::string(st->ColumnText(1)));
        return out;
    }
    std::string Text(const res::TAplResString& r) { return TranslateAplText(r); }
    // The window clears the server's temporary lists after each report; the database keeps
    // a copy of every row they receive, in SENT_ROWS, for the test to read.
    void KeepSentListRows() {
        Session()->Connection().Execute(
            "CREATE TEMP TABLE SENT_ROWS(DATA_TYPE, ID, FIELD_FOR_FIND, SUB_ID);"
            "CREATE TEMP TRIGGER KEEP_SENT_ROWS AFTER INSERT ON \"X$ARRAY\" BEGIN INSERT INTO SENT_ROWS "
            "VALUES (NEW.DATA_TYPE, NEW.ID, NEW.FIELD_FOR_FIND, NEW.SUB_ID); END;");
    }
    // The rows of a list the last runs sent (its data type named by a server parameter),
    // each as its identity (a whole number) and its search text; then forgets them.
    std::vector<std::pair<std::string, std::string>> TakeSentRows(const std::string& dataTypeParam) {
        auto st = Session()->Connection().Prepare(
            "SELECT CAST(ID AS INTEGER), FIELD_FOR_FIND FROM SENT_ROWS WHERE DATA_TYPE = (SELECT VALUE FROM PARAMS "
            "WHERE NAME = ?1) ORDER BY rowid");
        st->Bind(1, rtl::Variant(dataTypeParam));
        std::vector<std::pair<std::string, std::string>> rows;
        while (st->Step()) rows.emplace_back(std::to_string(st->ColumnInt(0)), std::string(st->ColumnText(1)));
        st.reset();
        Session()->Connection().Execute("DELETE FROM SENT_ROWS;");
        return rows;
    }
    static std::set<std::string> Identities(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::set<std::string> out;
        for (const auto& r : rows) out.insert(r.first);
        return out;
    }
    // Runs the servicings report of March for the ticked cards, prepared for e-mail under
    // out/send; what the window asked on the way is forgotten.
    void PrepareServicingsByEMail() {
        window->TickReport("0");
        window->SetPeriod(kBegin, kEnd);
        ui.QueueAnswer(vcl::IDYES);  // the send folder moves here (asked when it was another)
        window->SetOutput("email", out / "send");
        // Each card's own address, whatever fixed address a window closed before stored.
        window->SetRecordAddresses();
        ui.Clear();
        window->Run();
    }
};

TEST_F(CardWindowRun, TheThreeServicingsReportsSaveTheTickedCardsOfThePeriod) {
    const std::vector<std::string> cards = ServedCards(3);
    ASSERT_EQ(cards.size(), 3u);
    window->TickCards(cards);
    EXPECT_EQ(window->TickedCount(), 3);
    for (const char* entry : {"0", "Оборот по обслуживанию", "12"}) window->TickReport(entry);
    window->SetOption("ChBoxTurnOverTotal", "0");  // entry 1 with its servicings, not totals only
    window->SetOption("ChBoxSumAmount0", "1");
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();

    const auto files = Files(out.Path());
    ASSERT_EQ(files.size(), 3u) << Boxes();
    ASSERT_EQ(ui.Lists().size(), 1u);
    const auto& summary = ui.Lists()[0];
    EXPECT_EQ(summary.Caption, Text(rstrReportsResult));
    EXPECT_NE(summary.Lines[0].find(Text(rstrSavedReps) + ":"), std::string::npos) << summary.Lines[0];
    ASSERT_EQ(summary.Lines.size(), 4u);
    const std::set<std::string> chosen(cards.begin(), cards.end());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(fs::path(file).extension(), ".xls");
        xltest::ExpectValidWorkbook(file);
        const xltest::TReadBack book = xltest::ReadBack(file);
        EXPECT_EQ(CardNumbersIn(book), chosen);
        // The period in the report's heading.
        bool period = false;
        for (const auto& [ref, cell] : book.Cells)
            period = period || cell.Value.find("01.03.2025") != std::string::npos;
        EXPECT_TRUE(period);
    }
    // The servicings report: one row per servicing of the cards within the period.
    const auto it = std::find_if(files.begin(), files.end(), [](const std::string& f) {
        return f.find("Отчет_по_обслуживаниям") != std::string::npos;
    });
    ASSERT_NE(it, files.end());
    const xltest::TReadBack book = xltest::ReadBack(*it);
    int rows = 0;
    for (const auto& [ref, cell] : book.Cells)
        if (ref.rfind("TrnDetail_Flat!D", 0) == 0 && cell.Type == "d") ++rows;
    EXPECT_EQ(rows, Servicings(cards));
}

TEST_F(CardWindowRun, ARunWithoutReportRecordOrSoundPeriodIsRefusedWithItsMessage) {
    window->SetOutput("save", out.Path());
    window->Run();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, Text(rstr_msg_RepsIsNotSel));
    EXPECT_EQ(ui.LastBox().Caption, Text(rstrCheckParams));

    ui.Clear();
    window->TickReport("0");
    // A click within a second of the last request starts nothing.
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    window->Run();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, Text(rstr_msg_RecForRepsIsNotSel));

    ui.Clear();
    window->TickCards(ServedCards(1));
    // The period editor keeps its period whole against typing; a period set by code may
    // still end before it begins.
    window->Control<yma::TScrollDateTime>("ScrollDateTime")->SetPeriod(kEnd, kBegin);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    window->Run();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_NE(ui.LastBox().Text.find("31.03.2025"), std::string::npos) << ui.LastBox().Text;
    EXPECT_TRUE(Files(out.Path()).empty());
    EXPECT_TRUE(ui.Lists().empty());
}

// A press of the run button while a run is under way starts nothing (a second run inside
// the first would save every report twice), and the window does not close until the run
// is over.
TEST_F(CardWindowRun, ARunRequestDuringARunIsIgnoredAndTheWindowStaysOpenUntilItEnds) {
    window->TickCards(ServedCards(2));
    window->TickReport("0");
    window->TickReport("12");
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    TMidRunUI hand;
    bool closable = true, closeEnabled = true;
    hand.AtFirstStep = [&] {
        // Past the double-click guard, so the press counts as a request of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        window->Run();
        closable = form->CloseQuery();
        closeEnabled = window->Control<vcl::TBitBtn>("OkBtn")->Enabled();
        return true;
    };
    window->Run();
    EXPECT_FALSE(closable);
    EXPECT_FALSE(closeEnabled);
    EXPECT_EQ(Files(out.Path()).size(), 2u);
    EXPECT_EQ(hand.Lists().size(), 1u) << "one run, one summary";
    EXPECT_TRUE(hand.Boxes().empty()) << hand.LastBox().Text;
    EXPECT_TRUE(window->Control<vcl::TBitBtn>("OkBtn")->Enabled());
    // The run is over: the window closes (and goes while this hand, which its progress
    // windows were opened through, is still there).
    EXPECT_TRUE(window->Close());
    form = nullptr;
}

// The operator's cancel in a progress window ends the whole run, unlike a report that
// fails: no report after it is made, and the break is told as such, once.
TEST_F(CardWindowRun, CancelInAProgressWindowEndsTheRun) {
    window->TickCards(ServedCards(2));
    window->TickReport("0");
    window->TickReport("12");
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    TMidRunUI hand;
    hand.AtFirstStep = [] { return false; };  // cancel while the first report counts its data
    window->Run();
    EXPECT_TRUE(Files(out.Path()).empty());
    ASSERT_EQ(hand.Boxes().size(), 1u) << hand.LastBox().Text;
    EXPECT_EQ(hand.LastBox().Text, Text(rstr_msg_AbortByUser));
    EXPECT_TRUE(hand.Lists().empty()) << "nothing was made, so there is nothing to sum up";
    EXPECT_TRUE(window->Close());
    form = nullptr;
}

TEST_F(CardWindowRun, TicksFiltersAndTheCounterFollowTheOperator) {
    auto* cards = window->Control<ora::TOraQuery>("OraQuery1");
    auto count = Session()->Connection().Prepare("SELECT count(*) FROM CARD");
    count->Step();
    const int all = static_cast<int>(count->ColumnInt(0));
    ASSERT_GT(all, 3);
    window->TickCards(ServedCards(3));
    // The counter shows the list's records (the ticked ones are counted by the filter below).
    auto* counter = window->Control<vcl::TLabel>("labRecCount");
    EXPECT_NE(counter->Caption().find(std::to_string(all)), std::string::npos) << counter->Caption();
    auto* selection = window->Control<vcl::TRadioGroup>("SelectionBox");
    selection->UserSelect(0);  // ticked
    EXPECT_EQ(cards->RecordCount(), 3);
    selection->UserSelect(1);  // not ticked
    EXPECT_EQ(cards->RecordCount(), all - 3);
    for (cards->First(); !cards->Eof(); cards->Next()) EXPECT_EQ(cards->FieldByName("RCHECK")->GetAsString(), "-");
    selection->UserSelect(2);  // all
    EXPECT_EQ(cards->RecordCount(), all);
    // Untick all, then invert: everything is ticked.
    window->Control<vcl::TToolButton>("tbCardsUncheckAll")->UserClick();
    EXPECT_EQ(window->TickedCount(), 0);
    window->Control<vcl::TToolButton>("tbCardsInvert")->UserClick();
    EXPECT_EQ(window->TickedCount(), all);
}

TEST_F(CardWindowRun, TheTicksOfOneSessionAreNotSeenByAnother) {
    const std::vector<std::string> cards = ServedCards(3);
    window->TickCards({cards[0], cards[1]});
    auto mine =
        Session()->Connection().Prepare("SELECT GUID_SERVICE, NAME_QUERY FROM \"X$ORDER_LINES_REPORT\" LIMIT 1");
    ASSERT_TRUE(mine->Step());
    const std::string guid(mine->ColumnText(0)), query(mine->ColumnText(1));
    // A second console on the same database ticks another card for the same list.
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> other(new vcl::TComponent(nullptr));
    ora::TOraSession* second = OpenConsoleSession(other.get(), cardwindow::DemoFile(), "");
    auto theirs = second->Connection().Prepare("SELECT count(*) FROM \"X$ORDER_LINES_REPORT\"");
    ASSERT_TRUE(theirs->Step());
    EXPECT_EQ(theirs->ColumnInt(0), 0) << "the first console's ticks are its own";
    auto tick = second->Connection().Prepare(
        "INSERT INTO \"X$ORDER_LINES_REPORT\" SELECT ?1, ?2, ROWID_QUERY FROM CARD WHERE NAME = ?3");
    tick->Bind(1, rtl::Variant(guid));
    tick->Bind(2, rtl::Variant(query));
    tick->Bind(3, rtl::Variant(std::stoll(cards[2])));
    tick->Step();
    auto* list = window->Control<ora::TOraQuery>("OraQuery1");
    list->Refresh();
    EXPECT_EQ(window->TickedCount(), 2);
    ASSERT_TRUE(list->Locate("NAME", rtl::Variant(cards[2])));
    EXPECT_EQ(list->FieldByName("RCHECK")->GetAsString(), "-");
}

// Per-record e-mail: one report per ticked card, in the folder of its client's address
// and day; the prepared jobs go to the loopback mail server, one letter per addressee with
// that addressee's reports; a card whose client has no address is refused.
class CardWindowMail : public CardWindowRun {
protected:
    // The server's mail settings name the loopback server before the window reads them.
    void SetUp() override {
        ASSERT_GT(smtp.Port(), 0);
        auto db = ora::OpenSQLiteConnection(cardwindow::DemoFile());
        db->Execute("UPDATE PARAMS SET VALUE = '" + std::to_string(smtp.Port()) + "' WHERE NAME = 'E-MAIL&Port'");
        db.reset();
        CardWindowRun::SetUp();
    }
    TTempFolder mailFolder;
    mailtest::TMailServer smtp{mailFolder / "mail"};
};

TEST_F(CardWindowMail, PreparedReportsAreSentToEachClientsAddress) {
    // Served cards of clients with and without an address.
    std::map<std::string, std::string> addressOf;
    std::vector<std::string> cards;
    std::string refused;
    for (const auto& [card, mail] : ServedCardsAndAddresses()) {
        if (mail.empty() ? !refused.empty() : addressOf.size() >= 3) continue;
        if (mail.empty())
            refused = card;
        else
            addressOf[card] = mail;
        cards.push_back(card);
    }
    ASSERT_FALSE(refused.empty());
    ASSERT_GE(addressOf.size(), 2u);
    window->TickCards(cards);
    PrepareServicingsByEMail();
    ASSERT_EQ(ui.Lists().size(), 1u);
    std::string summary;
    for (const auto& l : ui.Lists()[0].Lines) summary += l + "\n";
    EXPECT_NE(summary.find(Text(rstrRefusedRepsCreation)), std::string::npos) << summary;
    EXPECT_NE(summary.find("\t" + refused), std::string::npos) << summary;
    std::set<std::string> addressees;
    for (const auto& [card, mail] : addressOf) {
        addressees.insert(mail);
        EXPECT_TRUE(fs::exists(out / ("send/" + mail))) << mail;
    }

    ui.Clear();
    ui.QueueAnswer(vcl::IDYES);  // send the prepared reports
    ASSERT_TRUE(window->Send());
    EXPECT_EQ(ui.PendingAnswers(), 0u) << Boxes();
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), addressees.size()) << Boxes();
    std::set<std::string> to;
    for (const auto& letter : letters) {
        to.insert(letter.headers.at("To"));
        EXPECT_TRUE(fs::exists(letter.files / "Reports.zip")) << letter.headers.at("To");
        int reports = 0;
        for (const auto& e : fs::directory_iterator(letter.files / "Reports.zip.d"))
            reports += e.path().extension() == ".xls";
        int cardsOfAddressee = 0;
        for (const auto& [card, mail] : addressOf) cardsOfAddressee += mail == letter.headers.at("To");
        EXPECT_EQ(reports, cardsOfAddressee) << letter.headers.at("To");
    }
    EXPECT_EQ(to, addressees);
    // Sending cleared the jobs: the window closes without a question.
    ui.Clear();
    EXPECT_TRUE(window->Close());
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    form = nullptr;
}

// A fixed address typed into the settings: the ticked cards go into one report, prepared in
// that address's folder and sent to it alone, whatever the cards' clients' addresses are.
TEST_F(CardWindowMail, AFixedAddressGetsOneReportOfAllTickedCards) {
    const std::vector<std::string> cards = ServedCards(2);
    ASSERT_EQ(cards.size(), 2u);
    window->TickCards(cards);
    window->TickReport("0");
    window->SetPeriod(kBegin, kEnd);
    ui.QueueAnswer(vcl::IDYES);  // the send folder moves here (asked when it was another)
    window->SetOutput("email", out / "send");
    window->SetFixedAddress("accounts@example.org");
    EXPECT_TRUE(window->Control<yma::TReportSettings>("ReportSettings1")->UseCurrentAddress());
    // An address the box cannot send to is refused, naming it, and the typed one stays.
    ui.QueueAnswer(vcl::IDOK);
    EXPECT_THROW(window->SetFixedAddress("a b@example.org"), std::runtime_error);
    EXPECT_EQ(window->Control<yma::TReportSettings>("ReportSettings1")->CurrentEmail(), "accounts@example.org");
    ui.Clear();
    window->Run();
    EXPECT_TRUE(fs::exists(out / "send/accounts@example.org")) << Boxes();

    ui.Clear();
    ui.QueueAnswer(vcl::IDYES);  // send the prepared reports
    ASSERT_TRUE(window->Send()) << Boxes();
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 1u) << Boxes();
    EXPECT_EQ(letters[0].headers.at("To"), "accounts@example.org");
    int reports = 0;
    for (const auto& e : fs::directory_iterator(letters[0].files / "Reports.zip.d")) reports += e.path().extension() == ".xls";
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(window->Close()) << Boxes();
    form = nullptr;
}

// Two reports of the same name prepared for one addressee on one day, by two runs into
// different send folders, both reach the addressee: each under a name of its own, made as
// saving makes a new name, and with its own contents.
TEST_F(CardWindowMail, ReportsOfOneNameForOneAddresseeAndDayAreBothSent) {
    const std::vector<std::string> cards = ServedCards(2);
    ASSERT_EQ(cards.size(), 2u);
    window->TickReport("0");
    window->SetPeriod(kBegin, kEnd);
    for (int run = 0; run < 2; ++run) {
        if (run > 0) {
            window->UntickCards({cards[0]});
            std::this_thread::sleep_for(std::chrono::milliseconds(1050));  // past the last run
        }
        window->TickCards({cards[static_cast<std::size_t>(run)]});
        ui.QueueAnswer(vcl::IDYES);  // the send folder moves here (asked when it was another)
        window->SetOutput("email", out / ("send" + std::to_string(run)));
        window->SetFixedAddress("accounts@example.org");
        ui.Clear();
        window->Run();
        ASSERT_EQ(Files(out / ("send" + std::to_string(run))).size(), 1u) << Boxes();
    }

    ui.Clear();
    ui.QueueAnswer(vcl::IDYES);  // send the prepared reports
    ASSERT_TRUE(window->Send()) << Boxes();
    const auto letters = smtp.Letters();
    ASSERT_EQ(letters.size(), 1u) << Boxes();
    std::set<std::string> names;
    std::set<std::set<std::string>> cardsOfEach;
    for (const auto& e : fs::directory_iterator(letters[0].files / "Reports.zip.d")) {
        names.insert(e.path().filename().string());
        cardsOfEach.insert(CardNumbersIn(xltest::ReadBack(e.path().string())));
    }
    EXPECT_EQ(names, (std::set<std::string>{"Отчет_по_обслуживаниям.xls", "Отчет_по_обслуживаниям0.xls"}));
    EXPECT_EQ(cardsOfEach, (std::set<std::set<std::string>>{{cards[0]}, {cards[1]}}));
    EXPECT_TRUE(window->Close()) << Boxes();
    form = nullptr;
}

// With jobs still waiting, closing asks: Cancel keeps the window, No closes and keeps the
// prepared files for a later sending.
TEST_F(CardWindowRun, ClosingWithWaitingJobsAsksWhatToDoWithThem) {
    const auto served = ServedCardsAndAddresses();
    const auto withAddress =
        std::find_if(served.begin(), served.end(), [](const auto& c) { return !c.second.empty(); });
    ASSERT_NE(withAddress, served.end());
    window->TickCards({withAddress->first});
    PrepareServicingsByEMail();
    const auto prepared = Files(out / "send");
    ASSERT_EQ(prepared.size(), 1u) << Boxes();

    ui.Clear();
    ui.QueueAnswer(vcl::IDCANCEL);
    EXPECT_FALSE(window->Close());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Caption, Text(rstrJobsStackOfSending));
    ui.Clear();
    ui.QueueAnswer(vcl::IDNO);
    EXPECT_TRUE(window->Close()) << Boxes();
    form = nullptr;
    EXPECT_EQ(Files(out / "send"), prepared);
}

// Preview: each report is built and handed to the viewer; with automatic printing each
// also goes to the print command.
TEST_F(CardWindowRun, PreviewShowsEachReportAndPrintsItWhenAsked) {
    xltest::TRecordedShell shell;
    window->TickCards(ServedCards(2));
    window->SetPeriod(kBegin, kEnd);
    window->TickReport("0");
    window->TickReport("12");
    window->SetOutput("preview", "");
    auto* settings = window->Control<yma::TReportSettings>("ReportSettings1");
    settings->AutoPrintBox()->UserClick();
    ASSERT_TRUE(settings->AutoPrint());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    std::vector<std::string> programs;
    for (const auto& command : shell.Commands) {
        programs.push_back(command.at(0));
        EXPECT_TRUE(fs::exists(command.back())) << command.back();
    }
    EXPECT_EQ(programs, (std::vector<std::string>{"xdg-open", "lp", "xdg-open", "lp"}));
}

// The parameter pages show one parameter set: a box ticked on one page is ticked on
// every page that shows it, and an ownership kind chosen on one page is chosen on all.
TEST_F(CardWindowRun, AParameterChangedOnOnePageShowsOnEveryPage) {
    window->SetOption("ChBoxSumAmount0", "1");
    for (const char* box :
         {"ChBoxSumAmount1", "ChBoxSumAmount2", "ChBoxSumAmount3", "ChBoxSumAmount4", "ChBoxSumAmount5"})
        EXPECT_TRUE(window->Control<vcl::TCheckBox>(box)->Checked()) << box;
    window->SetOption("RG_POS2", "2");
    for (const char* group : {"RG_POS0", "RG_POS1", "RG_POS3"})
        EXPECT_EQ(window->Control<vcl::TRadioGroup>(group)->ItemIndex(), 2) << group;
    EXPECT_THROW(window->SetOption("numedtDscntRangeB12", "abc"), std::runtime_error);
}

// The selection dialogs of the parameter library: service points chosen for "Оборот по
// ТО" show their names on the panel; choosing all of them leaves the panel empty.
TEST_F(CardWindowRun, ServicePointsChosenInTheDialogShowOnTheirPanel) {
    window->TickReport("3");
    auto* panel = window->Control<yma::TEditPanel>("EditPan_Pos");
    std::string first;
    ui.QueueModal([&first](vcl::TCustomForm& dialog) {
        auto* items = dynamic_cast<vcl::TCheckListBox*>(dialog.FindComponent("lbItems"));
        ASSERT_NE(items, nullptr);
        ASSERT_GT(items->Items()->Count(), 1);
        first = items->Items()->Strings(0);
        items->UserToggle(0);
        dynamic_cast<vcl::TControl*>(dialog.FindComponent("btnOk"))->UserClick();
    });
    panel->ChooseButton()->UserClick();
    ASSERT_EQ(ui.ModalForms().size(), 1u);
    const std::string shown = panel->GetEditBox()->Text();
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(first.find(shown), std::string::npos) << first << " / " << shown;

    ui.QueueModal([](vcl::TCustomForm& dialog) {
        dynamic_cast<vcl::TControl*>(dialog.FindComponent("chAll"))->UserClick();
        dynamic_cast<vcl::TControl*>(dialog.FindComponent("btnOk"))->UserClick();
    });
    panel->ChooseButton()->UserClick();
    EXPECT_EQ(panel->GetEditBox()->Text(), "");
}

// The bonus schemes chosen in the dialog reach the server's list with their number as the
// search text (the dialog gives them none), and the report over them is made.
TEST_F(CardWindowRun, ChosenSchemesReachTheServerFoundByTheirNumber) {
    KeepSentListRows();
    const std::vector<std::string> cards = ServedCards(3);
    ASSERT_EQ(cards.size(), 3u);
    window->TickCards(cards);
    // The schemes of the ticked cards, so that the report has rows.
    std::set<std::string> schemesOfCards;
    auto st = Session()->Connection().Prepare("SELECT DISTINCT RUV_TYPE FROM CARD WHERE NAME IN (" + cards[0] + "," +
                                              cards[1] + "," + cards[2] + ")");
    while (st->Step()) schemesOfCards.insert(std::to_string(st->ColumnInt(0)));
    st.reset();
    ASSERT_FALSE(schemesOfCards.empty());
    window->TickReport("12");
    ui.QueueModal([&schemesOfCards](vcl::TCustomForm& dialog) {
        auto* items = dynamic_cast<vcl::TCheckListBox*>(dialog.FindComponent("lbItems"));
        ASSERT_NE(items, nullptr);
        for (int i = 0; i < items->Items()->Count(); ++i)  // "[number] name"
            for (const std::string& scheme : schemesOfCards)
                if (items->Items()->Strings(i).rfind("[" + scheme + "]", 0) == 0) items->UserToggle(i);
        dynamic_cast<vcl::TControl*>(dialog.FindComponent("btnOk"))->UserClick();
    });
    window->Control<yma::TEditPanel>("edShemCard")->ChooseButton()->UserClick();
    ASSERT_EQ(ui.ModalForms().size(), 1u);
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    EXPECT_EQ(Files(out.Path()).size(), 1u);
    const auto sent = TakeSentRows("dtSHEM");
    EXPECT_EQ(Identities(sent), schemesOfCards);
    for (const auto& [id, find] : sent) EXPECT_EQ(find, id);
}

// A run over the current record only leaves the ticked cards for the next run: the card
// register run after it, from the parameter pages, sends every ticked card again.
TEST_F(CardWindowRun, ARunOverTheCurrentRecordLeavesTheTickedCardsForTheNextRun) {
    const std::vector<std::string> cards = ServedCards(3);
    ASSERT_EQ(cards.size(), 3u);
    KeepSentListRows();
    window->TickCards(cards);
    const std::string current = window->Control<ora::TOraQuery>("OraQuery1")->FieldByName("NAME")->GetAsString();
    window->TickReport("7");  // the card register, the report that takes the card list
    window->SetOutput("save", out.Path());
    auto* settings = window->Control<yma::TReportSettings>("ReportSettings1");
    const std::set<std::string> ticked(cards.begin(), cards.end());
    const auto runAndTake = [&](bool currentOnly) {
        if (settings->UseCurrentRecord() != currentOnly) settings->CurrentRecordBox()->UserClick();
        ASSERT_EQ(settings->UseCurrentRecord(), currentOnly);
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));  // a run follows the last after a second
        window->Run();
    };
    runAndTake(false);
    EXPECT_EQ(Identities(TakeSentRows("dtCARD")), ticked) << Boxes();
    runAndTake(true);
    EXPECT_EQ(Identities(TakeSentRows("dtCARD")), std::set<std::string>{current}) << Boxes();
    runAndTake(false);
    EXPECT_EQ(Identities(TakeSentRows("dtCARD")), ticked) << Boxes();
}

// A report whose list cannot be sent fails with that error, also when clearing the lists
// sent before it fails too; the list left on the server is cleared later, here when the
// window closes.
TEST_F(CardWindowRun, AFailedSendIsReportedAndTheListsBeforeItAreClearedLater) {
    window->TickCards(ServedCards(1));
    window->TickReport("9");  // service points, then services
    window->SetOption("chbDetailServices", "1");
    window->SetOutput("save", out.Path());
    ora::IEngineConnection& db = Session()->Connection();
    // Sending the services first clears the earlier ones, which the database refuses; so
    // does it for clearing the service points.
    db.Execute(
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) VALUES ('SERVICE', 1);"
        "CREATE TEMP TRIGGER HOLD_SERVICES BEFORE DELETE ON \"X$ARRAY\" WHEN OLD.DATA_TYPE = 'SERVICE' "
        "BEGIN SELECT RAISE(ABORT, 'the services are held'); END;"
        "CREATE TEMP TRIGGER HOLD_POINTS BEFORE DELETE ON \"X$ARRAY\" WHEN OLD.DATA_TYPE = 'POS' "
        "BEGIN SELECT RAISE(ABORT, 'the points are held'); END;");
    std::string seen;
    try {
        window->Run();
    } catch (const std::exception& e) {
        seen += std::string(e.what()) + "\n";
    }
    seen += Boxes();
    for (const auto& list : ui.Lists())
        for (const auto& line : list.Lines) seen += line + "\n";
    EXPECT_NE(seen.find("the services are held"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("the points are held"), std::string::npos) << seen;
    const auto points = [&db] {
        auto st = db.Prepare("SELECT count(*) FROM \"X$ARRAY\" WHERE DATA_TYPE = 'POS'");
        st->Step();
        return st->ColumnInt(0);
    };
    EXPECT_GT(points(), 0);
    db.Execute("DROP TRIGGER HOLD_SERVICES; DROP TRIGGER HOLD_POINTS;");
    ui.Clear();
    EXPECT_TRUE(window->Close()) << Boxes();
    form = nullptr;
    EXPECT_EQ(points(), 0);
}

// The turnover reports from the window, as an operator makes them: entry 1 totals only
// (the window's default), 2 with its totals per service, 3 over the one service point
// chosen in its dialog, and 13 over the one oil product chosen in its dialog (goods: all
// of them); then entry 3 again with service detail, which makes the report by points
// and services.
TEST_F(CardWindowRun, TheTurnoverReportsSaveOverTheChosenPointsAndServices) {
    const std::vector<std::string> cards = ServedCards(3);
    ASSERT_EQ(cards.size(), 3u);
    window->TickCards(cards);
    // A point where the first card was served in March.
    auto st = Session()->Connection().Prepare(
        "SELECT p.NAME, p.FIELD_FOR_FIND FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN POS p ON p.ID_POS "
        "= "
        "t.ID_POS WHERE c.NAME = " +
        cards[0] + " AND t.IS_IBS = 0 AND t.DATEOF >= ?1 AND t.DATEOF < ?2 ORDER BY t.DATEOF LIMIT 1");
    st->Bind(1, kBegin.Value());
    st->Bind(2, kEnd.Value() + 1);
    ASSERT_TRUE(st->Step());
    const std::string pointName(st->ColumnText(0)), pointCode(st->ColumnText(1));
    st.reset();
    const auto choose = [this](const std::string& panel, const std::string& item) {
        ui.QueueModal([item](vcl::TCustomForm& dialog) {
            auto* items = dynamic_cast<vcl::TCheckListBox*>(dialog.FindComponent("lbItems"));
            ASSERT_NE(items, nullptr);
            int found = 0;
            for (int i = 0; i < items->Items()->Count(); ++i) {  // "[number] name"
                const std::string text = items->Items()->Strings(i);
                if (text.size() > item.size() && text.compare(text.size() - item.size(), item.size(), item) == 0 &&
                    text[text.size() - item.size() - 1] == ' ') {
                    items->UserToggle(i);
                    ++found;
                }
            }
            EXPECT_EQ(found, 1) << item;
            dynamic_cast<vcl::TControl*>(dialog.FindComponent("btnOk"))->UserClick();
        });
        window->Control<yma::TEditPanel>(panel)->ChooseButton()->UserClick();
    };
    for (const char* entry : {"1", "2", "3", "13"}) window->TickReport(entry);
    window->TickReport("3");  // shows its page
    choose("EditPan_Pos", pointName);
    window->TickReport("13");
    choose("edpnServiceOil", "Бензин АИ-95");
    ASSERT_EQ(ui.ModalForms().size(), 2u);
    window->SetOption("chkShowTotalOfService", "1");
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    const auto files = Files(out.Path());
    ASSERT_EQ(files.size(), 4u) << Boxes();
    std::map<std::string, xltest::TReadBack> books;  // by sheet
    for (const std::string& file : files) {
        xltest::ExpectValidWorkbook(file);
        xltest::TReadBack book = xltest::ReadBack(file);
        ASSERT_EQ(book.Sheets.size(), 1u) << file;
        const std::set<std::string> shown = CardNumbersIn(book);
        for (const std::string& card : shown)
            EXPECT_NE(std::find(cards.begin(), cards.end(), card), cards.end()) << file;
        EXPECT_FALSE(shown.empty()) << file;
        books.emplace(book.Sheets[0], std::move(book));
    }
    for (const char* sheet : {"TrnResult", "TurnOver_Services", "TurnOver_POS", "TurnOilGoods"})
        EXPECT_EQ(books.count(sheet), 1u) << sheet;
    // Entry 3 shows the chosen point only.
    std::set<std::string> points;
    for (const auto& [ref, cell] : books.at("TurnOver_POS").Cells)
        if (ref.rfind("TurnOver_POS!C", 0) == 0 && cell.Value.rfind("АЗС", 0) == 0) points.insert(cell.Value);
    EXPECT_EQ(points, std::set<std::string>{pointCode});
    // Entry 13 counts the chosen oil product's servicings as oil, every goods' as goods.
    std::string list;
    for (const auto& c : cards) list += (list.empty() ? "" : ",") + c;
    const auto count = [&](const std::string& condition) {
        auto q = Session()->Connection().Prepare(
            "SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN SERVICE s ON s.ID_SERVICE = "
            "t.ID_SERVICE WHERE c.NAME IN (" +
            list + ") AND t.DATEOF >= ?1 AND t.DATEOF < ?2 AND " + condition);
        q->Bind(1, kBegin.Value());
        q->Bind(2, kEnd.Value() + 1);
        q->Step();
        return q->ColumnFloat(0);
    };
    double oil = 0, goods = 0;
    for (int row = 11; books.at("TurnOilGoods").Cell("TurnOilGoods!B" + std::to_string(row)).Type == "s"; ++row) {
        oil += std::stod(books.at("TurnOilGoods").Cell("TurnOilGoods!C" + std::to_string(row)).Value);
        goods += std::stod(books.at("TurnOilGoods").Cell("TurnOilGoods!H" + std::to_string(row)).Value);
    }
    EXPECT_EQ(oil, count("s.NAME = 'Бензин АИ-95'"));
    EXPECT_EQ(goods, count("s.SERVICE_TYPE = 'goods'"));

    // With service detail entry 3 is the report by points and services.
    auto* reports = window->Control<vcl::TCheckListBox>("RepItemBox");
    for (int entry : {1, 2, 13})
        if (reports->Checked(entry)) reports->UserToggle(entry);
    window->SetOption("ChBoxSRVDetail1", "1");
    const std::string detail = out / "detail";
    fs::create_directories(detail);
    window->SetOutput("save", detail);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));  // a run follows the last after a second
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    const auto detailFiles = Files(detail);
    ASSERT_EQ(detailFiles.size(), 1u) << Boxes();
    xltest::ExpectValidWorkbook(detailFiles[0]);
    EXPECT_EQ(xltest::ReadBack(detailFiles[0]).Sheets, std::vector<std::string>{"TurnOver_POS_Services"});
}
