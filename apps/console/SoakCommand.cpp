/*
 * Runs the soak command. Parse turns the arguments into a TSoakRequest, and SoakCommand checks the
 * save folder, makes it absolute and runs Soak under a quiet TRunUI that answers each question
 * with the box's default button. Soak opens one console window on the database and drives its card
 * report form through TCardWindowDriver. It goes round after round until Ctrl+C, the round limit
 * or the deadline. Each round draws a random choice of cards, fills the window's pause with single
 * ticks and unticks, brings the ticks to the choice, runs the reports, and compares the window,
 * the session's tables and the saved files with that choice. The first mismatch is rethrown with
 * its round in front and ends the run with code 1.
 */
#include "SoakCommand.h"

#include "ora/Translator.h"

#include "CardWindowDriver.h"
#include "CommandSupport.h"
#include "PluginWindow.h"
#include "RunUI.h"

#include "ora/Engine.h"
#include "ora/OraSession.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Defaults apply when an option is absent: the demo database beside the program, sixty seconds, no
// round limit, and a negative Seed that Soak replaces with one taken from the clock.
struct TSoakRequest {
    std::string Db = rtl::HostExeFolder() + "demo.db", Schema;
    std::vector<std::string> Cards;
    std::vector<std::string> Reports;
    TDayPeriod Period;
    std::string Folder;
    long long Seconds = 60, Rounds = 0;
    long long Seed = -1;
};

// Passed to EndAfterParse as the help printer; it writes to whichever stream it is handed.
void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console soak [--db FILE] --cards N[,N…] --report N|CAPTION [--report …]\n"
                 "                    [--from DATE --to DATE] --save FOLDER [--seconds S] [--rounds R] [--seed N]\n"
                 "\n"
                 "Keeps one card report window open on the database and, round after round until the\n"
                 "time is up, ticks a new choice among the given cards (one by one, after unticking\n"
                 "all, or by ticking all and unticking the rest), runs the reports into a folder of the\n"
                 "round and checks that\n"
                 "  - the window shows exactly the cards of the choice ticked,\n"
                 "  - the database holds exactly those ticks for this session,\n"
                 "  - the card list the reports read in the database is exactly the choice,\n"
                 "  - every report was saved, and each saved file is a whole workbook.\n"
                 "The window takes no second run within a second of the last one; that second goes into\n"
                 "ticking and unticking single cards (a hundred a second at most), each checked in the\n"
                 "window and in the database.\n"
                 "Run several at once on one database, each with cards of its own, to try the database\n"
                 "under concurrent use: ticks and report lists belong to their session, so no round may\n"
                 "see another console's cards. Each round is printed; the first round that does not\n"
                 "check out ends the run with a message naming what differed.\n"
                 "\n"
                 "Options:\n"
                 "  --db FILE            the processing database, a file or a postgresql://\n"
                 "                       server (default: demo.db beside this program)\n"
                 "  --schema NAME        the schema (default: the database's own)\n"
                 "  --cards LIST         the cards this console works on: card numbers separated by commas\n"
                 "  --report ENTRY       a report by its position in the list (0-13) or its caption; may be\n"
                 "                       given several times\n"
                 "  --from DATE          first day of the period: YYYY-MM-DD or DD.MM.YYYY\n"
                 "  --to DATE            last day of the period\n"
                 "  --save FOLDER        the folder the rounds save into (FOLDER/round-0001/ and so on)\n"
                 "  --seconds S          how long to go on (default 60); the round running then is finished\n"
                 "  --rounds R           stop after R rounds even when time is left (default: no limit)\n"
                 "  --seed N             the seed of the choices (default: from the clock; printed)\n"
                 "  -h, --help           show this help\n"
                 "\n"
                 "Exit code: 0 when every round checked out, 1 when one did not or the window failed, 2 for\n"
                 "bad arguments, 130 when Ctrl+C stopped the run.\n");
}

// Fills r from argv and answers the first error as text, or an empty string when the request is
// usable. Scanning starts at 1 because argv[0] is the command name. A help flag stops the scan at
// once with no error, so options after it are never checked. --db, --schema, --save and the
// numeric options overwrite an earlier value, while --cards and --report add to theirs.
std::string Parse(int argc, char** argv, TSoakRequest& r, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            help = true;
            return {};
        }
        // Every known option takes a value, so anything outside this list, a stray bare word
        // included, is reported as an unknown option before any value is looked for.
        const bool takesValue = a == "--db" || a == "--schema" || a == "--cards" || a == "--report" || a == "--from" ||
                                a == "--to" || a == "--save" || a == "--seconds" || a == "--rounds" || a == "--seed";
        if (!takesValue) return "unknown option \"" + a + "\"";
        // A value-taking option given as the last argument has nothing after it.
        if (i + 1 >= argc) return a + " needs a value";
        const std::string v = argv[++i];
        if (a == "--db")
            r.Db = v;
        else if (a == "--schema")
            r.Schema = v;
        else if (a == "--cards") {
            std::vector<long long> numbers;
            if (!ParseNumberList(v, numbers)) return "--cards \"" + v + "\" is not card numbers separated by commas";
            // Each parsed number is written back with std::to_string, so a card is kept as the
            // plain decimal text of its number, and only digits reach the SQL built in Servicings.
            for (long long n : numbers) r.Cards.push_back(std::to_string(n));
        } else if (a == "--report")
            r.Reports.push_back(v);
        else if (a == "--from" || a == "--to") {
            // Period.Read reports its own error for one bad date; whether the period holds as a
            // whole is left to Period.Check after the loop.
            if (std::string error = r.Period.Read(a, v); !error.empty()) return error;
        } else if (a == "--save") {
            // A folder of blanks only counts as none.
            if (rtl::Trim(v).empty()) return "--save needs a folder";
            r.Folder = v;
        } else {
            long long n = 0;
            // The three numeric options share this parser, and the conditional below picks the
            // field: "--rounds 5" sets r.Rounds to 5. A negative --seed passes here and means
            // "seed from the clock" in Soak.
            if (!ParseWhole(rtl::Trim(v), n)) return a + " \"" + v + "\" is not a whole number";
            (a == "--seconds" ? r.Seconds : a == "--rounds" ? r.Rounds : r.Seed) = n;
        }
    }
    // Sorted as text and deduplicated, because every later comparison (set_difference,
    // binary_search, ==) needs sorted unique names. For example, "--cards 9,10,9" becomes
    // {"10","9"}.
    std::sort(r.Cards.begin(), r.Cards.end());
    r.Cards.erase(std::unique(r.Cards.begin(), r.Cards.end()), r.Cards.end());
    if (r.Cards.empty()) return "no card is given (--cards)";
    if (r.Reports.empty()) return "no report is given (--report)";
    if (r.Folder.empty()) return "no folder is given (--save)";
    if (std::string error = r.Period.Check(); !error.empty()) return error;
    // A zero or negative --seconds switches the time limit off in the round loop, so the run must
    // be bounded by --rounds instead.
    if (r.Seconds <= 0 && r.Rounds <= 0) return "--seconds 0 needs --rounds";
    return {};
}

using TNames = std::vector<std::string>;  // card numbers, sorted

// An empty list reads "none" in messages instead of an empty string.
std::string Listed(const TNames& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out.empty() ? "none" : out;
}

// Sorts a copy, so it can take a temporary such as the window's tick list directly.
TNames SortedNames(TNames names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The rows the statement gives, first column as text; a NULL is kept as "?" (a tick of
// no card at all is as wrong as a tick of another console's card).
TNames Column(ora::IEngineConnection& db, const char* sql) {
    TNames out;
    auto st = db.Prepare(ora::ServerSqlFor(db, sql));
    while (st->Step())
        out.push_back(st->ColumnType(0) == ora::TEngineType::Null ? "?" : std::string(st->ColumnText(0)));
    // Sorted so the result can go straight into Expect against the sorted choice.
    return SortedNames(std::move(out));
}

// Strips CR and LF inside each line and skips lines that are blank after trimming. For example,
// {"a\r\n", " ", "b"} with "; " gives "a; b".
std::string Joined(const std::vector<std::string>& lines, const char* separator) {
    std::string out;
    for (const std::string& l : lines) {
        std::string clean;
        for (char c : l)
            if (c != '\r' && c != '\n') clean += c;
        if (!rtl::Trim(clean).empty()) out += (out.empty() ? "" : separator) + clean;
    }
    return out;
}

// The summary's lines under the headings of reports not saved, not made or refused.
std::string FailedLines(const TRunUI& ui) {
    std::string out;
    // Each heading's translated text is looked up in the last summary. Each line found under it
    // becomes an indented line naming that heading, ready to append to an error message.
    for (const res::TAplResString* heading : {&rstrNotSaved, &rstrRepsIsNotCreated, &rstrRefusedRepsCreation})
        for (const std::string& line : ui.LastListSection(TranslateAplText(*heading)))
            out += "\n  " + TranslateAplText(*heading) + ": " + rtl::Trim(line);
    return out;
}

// The servicings of the cards in the period the reports of the soak count (not the goods
// transactions).
long long Servicings(ora::IEngineConnection& db, const TNames& cards, rtl::TDateTime from, rtl::TDateTime to) {
    std::string list;
    for (const std::string& c : cards) list += (list.empty() ? "" : ",") + c;  // digits only
    // The card numbers are spliced into the statement text while the two dates are bound as ?1 and
    // ?2. This splice depends on Cards holding only the digits Parse wrote back.
    auto st = db.Prepare(ora::ServerSqlFor(db, "SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD "
                                               "WHERE t.IS_IBS = 0 AND c.NAME IN (" +
                                                   list + ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2"));
    st->Bind(1, from.Value());
    st->Bind(2, to.Value());
    // A statement that gives no row counts as zero servicings.
    return st->Step() ? st->ColumnInt(0) : 0;
}

// Fails the round when what the database or the window holds is not the choice.
void Expect(const TNames& held, const TNames& chosen, const std::string& what) {
    // Both lists must be sorted for == and set_difference to mean set equality. For example, held
    // {1,2,4} against chosen {1,3} throws "... holds 1,2,4 where this session ticked 1,3; not
    // ticked here: 2,4; missing: 3".
    if (held == chosen) return;
    TNames extra, missing;
    std::set_difference(held.begin(), held.end(), chosen.begin(), chosen.end(), std::back_inserter(extra));
    std::set_difference(chosen.begin(), chosen.end(), held.begin(), held.end(), std::back_inserter(missing));
    throw std::runtime_error(what + " holds " + Listed(held) + " where this session ticked " + Listed(chosen) +
                             (extra.empty() ? "" : "; not ticked here: " + Listed(extra)) +
                             (missing.empty() ? "" : "; missing: " + Listed(missing)));
}

// A saved file is whole when it is not empty and starts as its format starts: a zip
// package for .xlsx/.xlsm, a compound file for .xls.
void ExpectWholeWorkbook(const std::string& file) {
    std::error_code ec;
    // With an error code, a missing file becomes this command's own message rather than a
    // filesystem exception.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw std::runtime_error("the saved report \"" + file + "\" is not there: " + ec.message());
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    // gcount limits h to the bytes really read, so a file shorter than eight bytes cannot equal
    // the eight-byte compound signature, and h stays short for the zip prefix test.
    const std::string h(head, static_cast<std::size_t>(in.gcount()));
    const bool zip = h.rfind("PK\x03\x04", 0) == 0;
    const bool compound = h == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The extension is compared in lower case, so ".XLS" is treated as ".xls". Every extension
    // other than .xls must be a zip package.
    const std::string ext = rtl::LowerCase(std::filesystem::path(file).extension().string());
    if (size == 0 || (ext == ".xls" ? !compound : !zip))
        throw std::runtime_error("the saved report \"" + file + "\" is not a whole " + ext + " workbook (" +
                                 std::to_string(size) + " bytes)");
}

// The window's ticks and the session's tick store in the database must both be `chosen`.
void CheckTicks(TCardWindowDriver& window, ora::IEngineConnection& db, const TNames& chosen) {
    // The window's list is sorted first because Expect compares sorted lists.
    Expect(SortedNames(window.TickedNames()), chosen, "the window");
    // The LEFT JOIN keeps a tick whose query row matches no card; Column turns its NULL name into
    // "?", so it shows up as an extra tick.
    Expect(Column(db, "SELECT C.NAME FROM \"X$ORDER_LINES_REPORT\" X LEFT JOIN CARD C ON C.ROWID_QUERY = X.ROWID_QUERY"),
           chosen, "the session's tick store");
}

// The window refuses a run that follows the last one within a second.
constexpr std::chrono::milliseconds kRunPause{1100};
// The pause between single toggles. Inside the 1100 ms run pause this allows at most about a
// hundred toggles, fewer once each check's own time is counted.
constexpr std::chrono::milliseconds kTogglePause{10};

// One round's choice: each card in or out at random, never none.
TNames Choose(const TNames& cards, std::mt19937& rng) {
    // Each card goes in with probability one half. If none did, one card is drawn uniformly, so
    // cards must not be empty (Parse ensures it). The choice keeps the order of cards, so it stays
    // sorted.
    TNames chosen;
    std::bernoulli_distribution in(0.5);
    for (const std::string& c : cards)
        if (in(rng)) chosen.push_back(c);
    if (chosen.empty()) chosen.push_back(cards[std::uniform_int_distribution<std::size_t>(0, cards.size() - 1)(rng)]);
    return chosen;
}

// Brings the window's ticks to the choice in one of three ways an operator would.
void TickChoice(TCardWindowDriver& window, const TNames& cards, const TNames& chosen, int way) {
    TNames others;
    // others is the set of cards left out of the choice; both inputs are sorted, as set_difference
    // requires.
    std::set_difference(cards.begin(), cards.end(), chosen.begin(), chosen.end(), std::back_inserter(others));
    switch (way) {
        case 0:  // card by card: the ones left out unticked, the chosen ones ticked
            window.UntickCards(others);
            window.TickCards(chosen);
            break;
        case 1:  // "untick all", then the chosen ones
            window.UntickAll();
            window.TickCards(chosen);
            break;
        default: {  // "tick all", then everything else unticked
            window.TickAll();
            // What the window reports as ticked after "tick all" is read back instead of using
            // cards, so any card it shows beyond this console's list is unticked as well.
            TNames rest = SortedNames(window.TickedNames());
            TNames drop;
            std::set_difference(rest.begin(), rest.end(), chosen.begin(), chosen.end(), std::back_inserter(drop));
            window.UntickCards(drop);
        }
    }
}

// Answers the exit code: 1 when the window cannot be opened or a round fails, 130 when Ctrl+C
// stopped the run, otherwise 0. The 130 is checked after End, so an interruption wins over a
// failure, and End runs on both the passing and the failing path.
int Soak(const TSoakRequest& r, TRunUI& ui) {
    std::optional<TConsoleWindow> console;
    try {
        // If the window cannot be opened, the run ends with 1 before any seed is chosen or
        // printed.
        console.emplace(r.Db, r.Schema, "4.0.1.0");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console soak: %s\n", e.what());
        return 1;
    }
    vcl::TCustomForm* form = console->Form();
    // A negative --seed is replaced by the steady clock's count reduced below 1000000007. The seed
    // is printed either way on the first line.
    const long long seed =
        r.Seed >= 0 ? r.Seed : std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007LL;
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    std::printf("console soak: pid %d, seed %lld, %zu card(s), %lld s\n", static_cast<int>(::getpid()), seed,
                r.Cards.size(), r.Seconds);
    // Flushed at once so the header reaches a piped log before the first round.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    // With Seconds zero or less the deadline is never consulted, because the loop condition skips
    // the time test.
    const auto deadline = start + std::chrono::seconds(r.Seconds);
    long long round = 0, files = 0, toggles = 0;
    // lastRun starts at start, but the pause loop is skipped in round 1, so the first run follows
    // the setup directly.
    auto lastRun = start;
    // Mirrors what the window should hold between runs and is kept sorted for binary_search and
    // Expect. It is first filled from round 1's choice, before any toggle reads it.
    TNames ticked;
    int code = 0;
    ora::IEngineConnection& db = console->Main()->Session->Connection();
    try {
        form->Show();
        TCardWindowDriver window(form);
        // The window is set up once: the cards page, the period when one is given, and every
        // report ticked. Rounds change only card ticks and the output folder.
        window.SelectPage("cards");
        if (r.Period.Given()) window.SetPeriod(r.Period.From, r.Period.To);
        for (const std::string& report : r.Reports) window.TickReport(report);
        // Stops on Ctrl+C, after Rounds rounds when Rounds is positive, or once the deadline has
        // passed when Seconds is positive. A round already under way when time runs out is
        // finished.
        while (!gInterrupted && (r.Rounds <= 0 || round < r.Rounds) &&
               (r.Seconds <= 0 || std::chrono::steady_clock::now() < deadline)) {
            ++round;
            const TNames chosen = Choose(r.Cards, rng);
            // 0, 1 or 2 chooses which of TickChoice's three ways reaches the choice.
            const int way = static_cast<int>(rng() % 3);
            const std::string where = "round " + std::to_string(round) + ": ";
            try {
                // The window takes no second run within a second of the last one (a
                // double click); that second goes into ticking and unticking single cards,
                // each checked against the database.
                while (round > 1 && std::chrono::steady_clock::now() - lastRun < kRunPause) {
                    const std::string& card =
                        r.Cards[std::uniform_int_distribution<std::size_t>(0, r.Cards.size() - 1)(rng)];
                    // A card not in ticked gets ticked and one in it gets unticked, so each step
                    // flips exactly one card.
                    const bool tick = !std::binary_search(ticked.begin(), ticked.end(), card);
                    if (tick)
                        window.TickCards({card});
                    else
                        window.UntickCards({card});
                    // The mirror is updated at the sorted position after the window call, which
                    // keeps it sorted and free of duplicates for the check that follows.
                    if (tick)
                        ticked.insert(std::lower_bound(ticked.begin(), ticked.end(), card), card);
                    else
                        ticked.erase(std::lower_bound(ticked.begin(), ticked.end(), card));
                    CheckTicks(window, db, ticked);
                    ++toggles;
                    // At an operator's pace rather than flat out: the other consoles (and
                    // whatever else runs on the machine) get their turn.
                    std::this_thread::sleep_for(kTogglePause);
                }
                // The choice is reached and checked before the run, so a wrong tick fails the
                // round before any report is made.
                TickChoice(window, r.Cards, chosen, way);
                CheckTicks(window, db, chosen);
                ticked = chosen;

                char sub[32];
                // The round number is padded to four digits, so round 1 saves into round-0001;
                // past 9999 the name only grows wider.
                std::snprintf(sub, sizeof sub, "round-%04lld", round);
                const std::string folder = rtl::IncludeTrailingPathDelimiter(r.Folder) + sub;
                // The round folder must pass CheckOutputFolder before the window is pointed at it;
                // its complaint fails the round.
                if (const std::string problem = CheckOutputFolder(folder); !problem.empty())
                    throw std::runtime_error(problem);
                window.SetOutput("save", folder);
                // The problem count taken before the run lets only this run's problems fail it.
                // Clearing the last list lets an empty LastList afterwards prove the run showed no
                // summary.
                const std::size_t problems = ui.Problems().size();
                ui.ClearLastList();
                window.Run();
                // An interruption during the run leaves the loop without checking a result that
                // may be partial.
                if (gInterrupted) break;
                if (ui.LastList().empty()) throw std::runtime_error("the run button made no report");
                if (ui.Problems().size() > problems)
                    throw std::runtime_error("the run showed \"" + ui.Problems().back() + "\"");
                if (ui.LastListHasFailures())
                    throw std::runtime_error("the run did not make every report:" + FailedLines(ui));
                const std::vector<std::string> saved = ui.LastListFiles();
                const std::vector<std::string> empty = ui.LastListSection(TranslateAplText(rstrNoDataOnReps));
                // Every report asked for must end up either saved or listed without data. Three
                // reports with two files and one no-data line pass; two files and nothing else
                // fail, with the whole summary in the message.
                if (saved.size() + empty.size() != r.Reports.size())
                    throw std::runtime_error("the run saved " + std::to_string(saved.size()) + " of " +
                                             std::to_string(r.Reports.size()) + " report(s), " +
                                             std::to_string(empty.size()) + " without data; the summary:\n  " +
                                             Joined(ui.LastList(), "\n  "));
                // A report without data is right only when the database has no servicing of
                // the chosen cards in the period.
                if (!empty.empty())
                    if (const long long rows = Servicings(db, chosen, window.PeriodBegin(), window.PeriodEnd());
                        rows > 0)
                        throw std::runtime_error(
                            std::to_string(empty.size()) + " report(s) had no data, but the database holds " +
                            std::to_string(rows) + " servicing(s) of the chosen cards in the period");
                // Taken once the run's own checks have passed, so the workbook and card-list
                // checks below already count toward the next round's pause.
                lastRun = std::chrono::steady_clock::now();
                for (const std::string& file : saved) ExpectWholeWorkbook(file);
                files += static_cast<long long>(saved.size());
                // The card list the reports read must equal the round's choice.
                Expect(Column(db, "SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'card_sel'"), chosen,
                       "the reports' card list");
                std::printf("round %lld: ticked %s (%s); saved", round, Listed(chosen).c_str(),
                            way == 0 ? "one by one" : way == 1 ? "after untick all" : "tick all, untick the rest");
                for (const std::string& file : saved) std::printf(" <%s>", file.c_str());
                if (!empty.empty()) std::printf("; no data: %zu (none in the database either)", empty.size());
                std::printf("\n");
                std::fflush(stdout);
            } catch (const std::exception& e) {
                // Any failure in the round is rethrown with "round N: " in front and reaches the
                // outer handler, which ends the run with code 1.
                throw std::runtime_error(where + e.what());
            }
        }
        // Reached only when every round passed; a failure skips Close and goes straight to End.
        window.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console soak: %s\n", e.what());
        code = 1;
    }
    console->End();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An interruption answers 130 without the closing summary, even after a failed round.
    if (gInterrupted) return 130;
    if (code == 0)
        std::printf(
            "console soak: %lld round(s), %lld workbook(s), %lld single tick(s) and untick(s) in %.0f s; every round "
            "checked out\n",
            round, files, toggles, seconds);
    return code;
}

}  // namespace

int SoakCommand(int argc, char** argv) {
    TSoakRequest request;
    bool help = false;
    const std::string error = Parse(argc, argv, request, help);
    // EndAfterParse answers with an exit code on a parse error or help; an empty result means the
    // request goes on.
    if (const auto end = EndAfterParse("soak", error, help, Usage)) return *end;
    if (const std::string problem = CheckOutputFolder(request.Folder); !problem.empty()) {
        std::fprintf(stderr, "console soak: %s\n", problem.c_str());
        return 2;
    }
    // Made absolute once, after the check, so each round folder is joined onto one fixed path.
    request.Folder = std::filesystem::absolute(request.Folder).lexically_normal().string();
    // The reports' questions take their default buttons; errors are remembered and end the run.
    TFolderLitter litter;
    // Out under the working folder is watched for the length of the run, and Sweep follows
    // whatever code Soak returns.
    litter.Watch((std::filesystem::current_path() / "Out").string());
    // Answer 0 takes each box's default button; quiet draws no progress.
    TRunUI ui(0, true);
    const int code = WithUserInterface(ui, [&] { return Soak(request, ui); });
    litter.Sweep();
    return code;
}
