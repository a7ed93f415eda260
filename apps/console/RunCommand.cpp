/*
 * Implements the console "run" command, which drives the card report window the way an operator
 * would. Parse turns the arguments into a TRunRequest and checks how they combine. RunCommand then
 * either lists the window's controls through ListOptions or registers the folders a run may
 * litter, checks the output folder and calls RunCardWindow inside WithUserInterface. RunCardWindow
 * uses TCardWindowDriver to tick records, reports, period, options and output, presses run, sends
 * any e-mail jobs, and then puts the window's stored settings back before closing it. The exit
 * code comes from the problems and summary lines that TRunUI collects, and from gInterrupted.
 */
#include "RunCommand.h"

#include "CardWindowDriver.h"
#include "CommandSupport.h"
#include "PluginWindow.h"
#include "RunUI.h"

#include "ComUnits/uINIConfig.h"
#include "R_Cards/uCardReportOptions.h"
#include "res/Ucomlanguages.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The columns of the cards page's list, which a condition over it may use.
constexpr const char* kConditionColumns =
    "NAME (the card number), CLIENT_ID, WHO, RUV_TYPE, RUV_TYPE_NAME,\n"
    "                       RUV_TYPE_DESCRIPTION, ID_CARD_STATE, CARD_STATE, MAX_BONUS, CURRENT_BONUS,\n"
    "                       OLD_BONUS, BONUS_REMAINED, DISCONT_PERCENT, EXPIRY_DATE, DATE_DELIVERY,\n"
    "                       CARRIER, DESCRIPTION, E_MAIL, ID_CARD (--list-options names those of the\n"
    "                       clients and groups pages)";

// Prints the help text. The condition columns are passed through the single %s of the first block,
// and the report options are generated from the option table, so the help follows that table.
void Usage(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: console run [--db FILE] [--page cards|clients|groups]\n"
        "                   [--all | --cards N[,N…] | --condition TEXT] [--client ID|NAME] [--group NAME|ID]\n"
        "                   --report N|CAPTION [--report …] [--from DATE --to DATE] [report options]\n"
        "                   [--set CONTROL=VALUE …] [--preview | --save FOLDER | --email FOLDER [--address ADDR]]\n"
        "                   [--format xls|xlsx|xlsm] [--yes | --no] [--lang ru|en]\n"
        "       console run --list-options [--db FILE]\n"
        "\n"
        "Opens the card report window of R_Cards.dll on the database and does what an operator\n"
        "does with it, through its controls: picks the record page, ticks the records, ticks the\n"
        "reports, types the period, sets the reports' options, chooses the output and presses the\n"
        "run button. The result summary of the window is printed. This is the way to schedule\n"
        "nightly reports: each run starts from the window's stored settings and leaves them as it\n"
        "found them (its output, folders and fixed address are its own).\n"
        "\n"
        "Records (ticks live in this run's own session; another console does not see them):\n"
        "  --page PAGE          the record page: cards (default), clients or groups\n"
        "  --all                every record of the page's list\n"
        "  --cards LIST         card numbers separated by commas\n"
        "  --condition TEXT     the cards matching a condition over the list's columns, e.g.\n"
        "                       \"CURRENT_BONUS > 100 AND ID_CARD_STATE = 1\"; the columns:\n"
        "                       %s\n"
        "  --client ID|NAME     the clients page, on this client; its cards unless --cards or\n"
        "                       --condition narrow them (a name several clients bear is refused)\n"
        "  --group NAME|ID      the groups page, this card subgroup ticked; its cards unless\n"
        "                       --cards or --condition narrow them\n"
        "\n"
        "Reports:\n"
        "  --report ENTRY       a report by its position in the list (0-13) or its caption; may be\n"
        "                       given several times; they run in list order\n"
        "  --from DATE          first day of the period: YYYY-MM-DD or DD.MM.YYYY\n"
        "  --to DATE            last day of the period (to its last millisecond)\n"
        "\n"
        "Report options (set on the parameter page of each report given that has them):\n",
        kConditionColumns);
    // Writes one help entry for each operator word of CardReportOptions, in table order.
    for (const TCardReportOption& o : CardReportOptions()) {
        // The heading gets the value placeholder only when Value is non-empty. For example, Word
        // "pos" with Value "KIND" gives "--pos KIND", while a flag with an empty Value gives just
        // "--word".
        const std::string head = "--" + std::string(o.Word) + (o.Value[0] ? " " + std::string(o.Value) : "");
        std::string help = o.Help;
        // Uses the plural "entries" when the option sits on more than one report's page, and lists
        // those entries after it.
        help += std::string(o.Places.size() > 1 ? " (entries " : " (entry ") + CardOptionEntries(o) + ")";
        if (o.Kind == TCardOptionKind::Choice) help += ": " + CardChoiceWords(o, true);
        if (o.Kind == TCardOptionKind::Flag) help += "; --no-" + std::string(o.Word) + " clears it";
        std::fprintf(out, "%s", HelpEntry(head, help).c_str());
    }
    std::fprintf(out,
                 "                       Entry 1 shows the card totals alone unless --no-totals-only is\n"
                 "                       given, as its window does; --pos-address needs --no-totals-only.\n"
                 "  --set CONTROL=VALUE  any other control of a report's parameter page, by its name: a check\n"
                 "                       box (1/0), a radio group or combo box (item position or caption), a\n"
                 "                       number edit (a number), a selection (all, or identities); e.g.\n"
                 "                       --set chkShowTotalOfService=1 --set spnedtDscntRound1=2\n"
                 "  --list-options       list every control of every report's page with its caption and\n"
                 "                       the values it takes, and the columns a condition may use\n"
                 "\n"
                 "Output (one of):\n"
                 "  --preview            show each workbook with the viewer (default; CR_XL_VIEWER names the\n"
                 "                       viewer program). The workbooks shown are removed when the console\n"
                 "                       ends, once the viewer has ended\n"
                 "  --save FOLDER        save each workbook into the folder, named after the report\n"
                 "  --email FOLDER       prepare each workbook in FOLDER/ADDRESSEE/DATE and send the prepared\n"
                 "                       jobs, one letter per addressee; with --no they are prepared and not\n"
                 "                       sent (they wait in FOLDER for a later sending from the window)\n"
                 "  --address ADDR       with --email: one fixed addressee for all records (the e-mail\n"
                 "                       page's \"fixed address\"); each record's client address otherwise\n"
                 "  --format FORMAT      the workbooks' format for this run: xls, xlsx or xlsm (default: the\n"
                 "                       setting Export_Type in section EXPORT_SETTINGS of Settings.ini beside\n"
                 "                       this program, 0 for .xls, 1 for .xlsm). .xls holds 65,536 rows at most\n"
                 "\n"
                 "The mail server is the database's: the parameters E-MAIL&Srv (host), E-MAIL&Port,\n"
                 "E-MAIL&ISPswrd with E-MAIL&Usr and E-MAIL&Wrd (a login), E-MAIL&From, E-MAIL&Copy,\n"
                 "E-MAIL&Sbct and E-MAIL&Txt of its table PARAMS. To point it at a server, e.g.:\n"
                 "  sqlite3 demo.db \"UPDATE PARAMS SET VALUE = 'smtp.example.org' WHERE NAME = 'E-MAIL&Srv'\"\n"
                 "  sqlite3 demo.db \"UPDATE PARAMS SET VALUE = '587' WHERE NAME = 'E-MAIL&Port'\"\n"
                 "\n"
                 "Questions the window asks are answered with --yes or --no; without them the default\n"
                 "button of each question is taken. With --email, --yes (or neither) sends the prepared\n"
                 "reports, --no keeps them unsent.\n"
                 "\n"
                 "Other options:\n"
                 "  --db FILE            the processing database, a file or a postgresql://\n"
                 "                       server (default: demo.db beside this program)\n"
                 "  --schema NAME        the schema (default: the database's own)\n"
                 "  --lang ru|en         the language of the window, the reports and the console's messages\n"
                 "                       (default: English when LANG names it, else Russian)\n"
                 "  -h, --help           show this help\n"
                 "\n"
                 "Progress is drawn while the error stream is a terminal; a job's log gets the summary,\n"
                 "the window's messages and the console's own lines alone.\n"
                 "\n"
                 "Exit code: 0 when every report was made (or had no data, or was shown by the viewer) and\n"
                 "every letter sent, 1 when a report failed, a letter could not be sent or the window\n"
                 "refused the run, 2 for bad arguments or values the database does not know (nothing is\n"
                 "written then), 130 when Ctrl+C cancelled the run (the reports saved before it stay).\n");
}

// Splits NAME=VALUE.
bool SplitOption(const std::string& text, std::pair<std::string, std::string>& out) {
    // An '=' at position 0 means an empty control name, which is refused just like a missing '='.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    // Only the name is trimmed and the value is kept as typed. The split is at the first '=', so
    // "a=b=c" gives name "a" and value "b=c".
    out = {rtl::Trim(text.substr(0, eq)), text.substr(eq + 1)};
    return true;
}

// Reads an operator word ("--sum-amount", "--no-totals-only", "--pos KIND"); answers
// whether `a` is one, with `error` set when its value is wrong.
bool ParseWord(int argc, char** argv, int& i, const std::string& a, TRunRequest& r, std::string& error) {
    // Anything not starting with "--" is left to Parse, which reports it as unknown or reads it as
    // a fixed option.
    if (a.rfind("--", 0) != 0) return false;
    std::string word = a.substr(2);
    bool off = false;
    const TCardReportOption* o = FindCardReportOption(word);
    // The "no-" prefix is tried only when the whole word names no option, and only flags take it.
    // Something like "--no-" on a non-flag returns false and ends as "unknown option" in Parse.
    if (!o && word.rfind("no-", 0) == 0) {
        o = FindCardReportOption(word.substr(3));
        if (!o || o->Kind != TCardOptionKind::Flag) return false;
        off = true;
    }
    if (!o) return false;
    // Duplicates are found by option pointer, so "--x" together with "--no-x" is also refused as
    // given twice.
    for (const TWordOption& w : r.Words)
        if (w.Option == o) {
            error = "--" + std::string(o->Word) + " is given twice";
            return true;
        }
    TWordOption w{o, "", off};
    if (o->Kind != TCardOptionKind::Flag) {
        // A value-taking word needs the next argument. Advancing i here makes Parse's loop skip
        // over that value.
        if (i + 1 >= argc) {
            error = a + " needs a value (" + o->Value + ")";
            return true;
        }
        w.Value = argv[++i];
        if (o->Kind == TCardOptionKind::Choice) {
            const TCardOptionChoice* c = FindCardChoice(*o, w.Value);
            // A choice with Item below zero is known by word but not offered by the window, so it
            // is refused just like an unknown word.
            if (!c || c->Item < 0)
                error = a + " \"" + w.Value + "\" is not " + o->ChoiceOf + " the window offers (" +
                        CardChoiceWords(*o, true) + ")";
        } else if (o->Kind == TCardOptionKind::Number) {
            // Numbers and ranges are only validated here and the parsed results are dropped;
            // SetWordOptions reads the text again when it sets the controls.
            int n = 0;
            if (std::string e = ReadCardNumber(*o, w.Value, n); !e.empty()) error = a + " " + e;
        } else if (o->Kind == TCardOptionKind::Range) {
            double from = 0, to = 0;
            if (std::string e = ReadPercentRange(w.Value, from, to); !e.empty()) error = a + " " + e;
        } else if (!rtl::SameText(rtl::Trim(w.Value), "all")) {
            std::vector<long long> ids;
            if (!ParseNumberList(w.Value, ids))
                error = a + " \"" + w.Value + "\" is neither \"all\" nor numbers separated by commas";
        }
    }
    // The word is stored even with an error set, but Parse returns that error at once, so such a
    // request is never run.
    r.Words.push_back(w);
    return true;
}

// Returns an empty string on success or the first error met. Help ends parsing at once, and the
// counters catch conflicting output and record options once the loop is done.
std::string Parse(int argc, char** argv, TRunRequest& r, bool& help) {
    help = false;
    int outputs = 0, records = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            help = true;
            return {};
        }
        if (a == "--all") {
            r.All = true;
            ++records;
            continue;
        }
        if (a == "--yes" || a == "--no") {
            // Answer 0 means no answer was given, which lets a second --yes or --no be caught.
            if (r.Answer != 0) return "give only one of --yes and --no";
            r.Answer = a == "--yes" ? vcl::IDYES : vcl::IDNO;
            continue;
        }
        if (a == "--preview") {
            r.Output = "preview";
            ++outputs;
            continue;
        }
        if (a == "--list-options") {
            r.ListOptions = true;
            continue;
        }
        // Operator words are tried before the fixed value-taking options below.
        std::string wordError;
        if (ParseWord(argc, argv, i, a, r, wordError)) {
            if (!wordError.empty()) return wordError;
            continue;
        }
        const bool takesValue = a == "--db" || a == "--schema" || a == "--page" || a == "--cards" ||
                                a == "--condition" || a == "--client" || a == "--group" || a == "--report" ||
                                a == "--from" || a == "--to" || a == "--set" || a == "--save" || a == "--email" ||
                                a == "--address" || a == "--format";
        // Any other text, including a bare value, ends parsing with this error.
        if (!takesValue) return "unknown option \"" + a + "\"";
        if (i + 1 >= argc) return a + " needs a value";
        const std::string v = argv[++i];
        if (a == "--db")
            r.Db = v;
        else if (a == "--schema")
            r.Schema = v;
        else if (a == "--page") {
            // The page is stored trimmed and lowercased, so "Clients" is accepted as "clients".
            const std::string p = rtl::LowerCase(rtl::Trim(v));
            if (p != "cards" && p != "clients" && p != "groups")
                return "unknown page \"" + v + "\" (cards, clients or groups)";
            r.Page = p;
        } else if (a == "--cards") {
            std::vector<long long> numbers;
            if (!ParseNumberList(v, numbers)) return "--cards \"" + v + "\" is not card numbers separated by commas";
            // The cards are kept as the decimal text of the parsed numbers, not as typed.
            for (long long n : numbers) r.Cards.push_back(std::to_string(n));
            ++records;
        } else if (a == "--condition") {
            if (rtl::Trim(v).empty()) return "--condition is empty";
            r.Condition = v;
            ++records;
        } else if (a == "--client")
            r.Client = v;
        else if (a == "--group")
            r.Group = v;
        else if (a == "--report")
            r.Reports.push_back(v);
        else if (a == "--from" || a == "--to") {
            // Period.Read takes both --from and --to, and Check after the loop judges them
            // together.
            if (std::string error = r.Period.Read(a, v); !error.empty()) return error;
        } else if (a == "--address") {
            if (rtl::Trim(v).empty()) return "--address is empty";
            r.Address = rtl::Trim(v);
        } else if (a == "--format") {
            const std::string f = rtl::LowerCase(rtl::Trim(v));
            if (f != "xls" && f != "xlsx" && f != "xlsm") return "--format \"" + v + "\" is not xls, xlsx or xlsm";
            r.Format = f;
        } else if (a == "--set") {
            std::pair<std::string, std::string> option;
            if (!SplitOption(v, option)) return "--set \"" + v + "\" is not CONTROL=VALUE";
            r.Options.push_back(option);
        } else {
            // The only options left in this branch are --save and --email, so Output becomes
            // "save" or "email".
            r.Output = a.substr(2);
            if (rtl::Trim(v).empty()) return a + " needs a folder";
            r.Folder = v;
            ++outputs;
        }
    }
    // Listing options ignores every other combination rule.
    if (r.ListOptions) return {};
    if (outputs > 1) return "give only one of --preview, --save and --email";
    if (records > 1) return "give only one of --all, --cards and --condition";
    // A fixed address only makes sense for e-mail output; preview and save are refused with it.
    if (!r.Address.empty() && r.Output != "email") return "--address goes with --email";
    if (!r.Client.empty() && !r.Group.empty()) return "give only one of --client and --group";
    // With --client, an empty page is allowed because ChooseClient switches to the clients page
    // itself. Only a different explicit --page is refused.
    if (!r.Client.empty() && !r.Page.empty() && r.Page != "clients")
        return "--client works on the clients page, not \"" + r.Page + "\"";
    if (!r.Group.empty() && !r.Page.empty() && r.Page != "groups")
        return "--group works on the groups page, not \"" + r.Page + "\"";
    // Every run needs at least one report; the period is checked after that.
    if (r.Reports.empty()) return "no report is given (--report)";
    if (std::string error = r.Period.Check(); !error.empty()) return error;
    return {};
}

// Joins the strings with the separator only between items, so an empty vector gives "" and
// {"A","B"} gives "A, B".
std::string Joined(const std::vector<std::string>& v, const char* separator = ", ") {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : separator) + s;
    return out;
}

// The column a condition named that the list does not have, from the data layer's
// message ("Field 'X' not found"); empty when the message says something else.
std::string UnknownColumn(const std::string& message) {
    // The pattern is compiled once. Capture 1 is the quoted field name, so "Field 'FOO' not found"
    // gives "FOO".
    static const std::regex field("Field '([^']+)' not found");
    std::smatch m;
    return std::regex_search(message, m, field) ? m[1].str() : std::string();
}

// Ticks the records the request names on the page the driver shows.
void TickRecords(TCardWindowDriver& window, TRunUI& ui, const TRunRequest& r) {
    // A client or a group chooses its own page, so --page is used only otherwise, and an empty
    // page means cards.
    if (!r.Client.empty())
        window.ChooseClient(r.Client);
    else if (!r.Group.empty())
        window.ChooseGroup(r.Group);
    else
        window.SelectPage(r.Page.empty() ? "cards" : r.Page);

    // Only one of these branches ticks records. With none of --cards, --condition, --all, --client
    // or --group, nothing is ticked here.
    if (!r.Cards.empty())
        window.TickCards(r.Cards);
    else if (!r.Condition.empty()) {
        // The condition dialog of the parameter library: the condition typed, OK pressed.
        // A condition it does not take brings it back; that second time it is cancelled.
        ui.SetModalScript([&r](vcl::TCustomForm& dialog) {
            // The dialog's controls are looked up by name. If either is missing, the script does
            // nothing and leaves the dialog as it is.
            auto* edit = dynamic_cast<vcl::TEdit*>(dialog.FindComponent("edCondition"));
            auto* ok = dynamic_cast<vcl::TButton*>(dialog.FindComponent("btnOk"));
            if (!edit || !ok) return;
            edit->SetFocus();
            edit->UserType(r.Condition);
            ok->UserClick();
        });
        // Counting the problems first means that only problems raised by this tick count as a
        // refused condition.
        const std::size_t problems = ui.Problems().size();
        window.TickByCondition();
        if (ui.Problems().size() > problems) {
            // The newest problem is the one the dialog's refusal added, and it is checked for a
            // column the list lacks.
            const std::string column = UnknownColumn(ui.Problems().back());
            if (!column.empty())
                throw std::runtime_error(
                    "the condition \"" + r.Condition + "\" names the column " + column +
                    ", which the list of the page does not have; its columns: " + Joined(window.ConditionColumns()));
            throw std::runtime_error("the condition \"" + r.Condition + "\" was not taken");
        }
    } else if (r.All || !r.Client.empty() || !r.Group.empty()) {
        // With a client or group and nothing narrowing the records, all of its records are ticked.
        window.TickAll();
    }
}

// Sets the operator words on the pages of the reports ticked.
void SetWordOptions(TCardWindowDriver& window, const TRunRequest& r, const std::vector<int>& entries) {
    // The entries are the positions TickReport returned, in --report order, and each word is set
    // on every one of them whose page has the option.
    for (const TWordOption& w : r.Words) {
        const TCardReportOption& o = *w.Option;
        const std::string word = "--" + std::string(w.Off ? "no-" : "") + o.Word;
        std::vector<const TCardOptionPlace*> places;
        for (int e : entries)
            if (const TCardOptionPlace* p = CardOptionPlace(o, e)) places.push_back(p);
        // A word that none of the given reports carries is an error, and the message names the
        // entries the word belongs to.
        if (places.empty()) {
            std::string given;
            for (int e : entries) given += (given.empty() ? "" : ", ") + std::to_string(e);
            throw std::runtime_error(word + " is an option of entry " + CardOptionEntries(o) +
                                     ", not of the reports given (" + given + ")");
        }
        for (const TCardOptionPlace* p : places) {
            try {
                switch (o.Kind) {
                    case TCardOptionKind::Flag: window.SetOption(p->Control, w.Off ? "0" : "1"); break;
                    case TCardOptionKind::Choice:
                        // Parse already checked that FindCardChoice finds this value with a
                        // non-negative Item, so the pointer is not checked again here.
                        window.SetOption(p->Control, std::to_string(FindCardChoice(o, w.Value)->Item));
                        break;
                    case TCardOptionKind::Number: window.SetOption(p->Control, rtl::Trim(w.Value)); break;
                    case TCardOptionKind::Range: {
                        double from = 0, to = 0;
                        // The return value is ignored because Parse already rejected text this
                        // function refuses.
                        ReadPercentRange(w.Value, from, to);
                        char a[32], b[32];
                        // %g drops trailing zeros, so 5.0 becomes "5" and 12.5 becomes "12.5".
                        std::snprintf(a, sizeof a, "%g", from);
                        std::snprintf(b, sizeof b, "%g", to);
                        window.SetOption(p->Control, a);
                        // A range sets two controls: Control gets the lower bound and Control2 the
                        // upper.
                        window.SetOption(p->Control2, b);
                        break;
                    }
                    case TCardOptionKind::List: window.SetOption(p->Control, w.Value); break;
                }
            } catch (const std::runtime_error& e) {
                const std::string why = e.what();
                // A control that is "not available now" is turned into the option's prerequisite
                // when it has one. For example, --pos-address on entry 1 needs --no-totals-only.
                if (o.Needs && why.find("is not available now") != std::string::npos)
                    throw std::runtime_error(word + " (" + p->Control + " of entry " + std::to_string(p->Entry) +
                                             ") needs " + o.Needs);
                // Every other failure keeps the driver's message and adds the word in front of it.
                throw std::runtime_error(word + ": " + why);
            }
        }
    }
}

// What the sending's summary says: its last line ends "sent / of".
bool AllLettersSent(const std::vector<std::string>& summary, int& sent, int& of) {
    // For a last line ending "3 / 4", sent is 3, of is 4 and the result is false. An empty
    // summary, or one without the pattern, returns false and leaves sent and of as passed in.
    static const std::regex tail("(\\d+) / (\\d+)\\s*$");
    std::smatch m;
    if (summary.empty() || !std::regex_search(summary.back(), m, tail)) return false;
    sent = std::stoi(m[1].str());
    of = std::stoi(m[2].str());
    return sent == of;
}

// The .xls writer refuses a sheet beyond the format's limits; the console says how this
// run gets a format that holds it.
void HintAtFormat(const std::vector<std::string>& problems, std::size_t from) {
    // Only problems from index "from" on, which belong to this run, are searched. The hint is
    // printed at most once.
    for (std::size_t i = from; i < problems.size(); ++i)
        if (problems[i].find("an .xls file holds at most") != std::string::npos) {
            std::fprintf(stderr, "%s\n",
                         CaseMessageTxt("console run: такой отчёт сохраняется с --format xlsx (или xlsm)",
                                        "console run: a report that large is made with --format xlsx (or xlsm)")
                             .c_str());
            return;
        }
}

// Opens the window on the database and prints, for each report entry, its caption, its operator
// words and its parameter controls, then the condition columns of each page. A failure to open
// returns 1 before the window exists.
int ListOptions(const TRunRequest& r) {
    std::optional<TConsoleWindow> console;
    try {
        console.emplace(r.Db, r.Schema, "4.0.1.0");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console run: %s\n", e.what());
        return 1;
    }
    int code = 0;
    try {
        console->Form()->Show();
        TCardWindowDriver window(console->Form());
        const std::vector<std::string> captions = window.ReportCaptions();
        // Entry numbers are caption positions, the same numbers --report takes.
        for (int e = 0; e < static_cast<int>(captions.size()); ++e) {
            std::printf("entry %d  %s\n", e, captions[static_cast<std::size_t>(e)].c_str());
            std::printf("  report options: %s\n", CardOptionsOfEntry(e).c_str());
            for (const TOptionControl& c : window.OptionControls(e))
                std::printf("  %-38s %s\n  %38s %s: %s\n", c.Name.c_str(), c.Caption.c_str(), "", c.Kind.c_str(),
                            c.Values.c_str());
        }
        // Each page is selected in turn because the condition columns depend on the page shown.
        for (const char* page : {"cards", "clients", "groups"}) {
            window.SelectPage(page);
            std::printf("condition columns of the %s page: %s\n", page, Joined(window.ConditionColumns()).c_str());
        }
        window.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console run: %s\n", e.what());
        code = 1;
    }
    // The console is ended whether the listing succeeded or failed.
    console->End();
    return code;
}

}  // namespace

// Registers the folders a run may leave things in with litter. RunCommand calls litter.Sweep on
// every return after this.
void WatchRunFolders(const TRunRequest& r, TFolderLitter& litter) {
    // The window's send folder defaults to "Out" in the current folder, made when the
    // window shows; a run that sends nothing from there leaves it empty.
    litter.Watch((std::filesystem::current_path() / "Out").string());
    // The output folder is watched both as a folder and as a tree, since e-mail output prepares
    // subfolders per addressee and date inside it.
    if (!r.Folder.empty()) {
        litter.Watch(r.Folder);
        litter.WatchTree(r.Folder);
    }
    // Sending copies each addressee's reports into a folder of the window's temporary
    // folder and removes the copies after.
    litter.WatchTree(INIConfig().GetRepTempFldr());
}

// A missing database file returns 2 before the window is built. After that, errors while setting
// up give 2 and nothing is run, while errors during the run give 1.
int RunCardWindow(const TRunRequest& r, TRunUI& ui) {
    if (!rtl::FileExists(r.Db)) {
        std::fprintf(stderr,
                     "console run: the database \"%s\" does not exist (make one with: console demo-db \"%s\")\n",
                     r.Db.c_str(), r.Db.c_str());
        return 2;
    }
    std::optional<TConsoleWindow> console;
    try {
        console.emplace(r.Db, r.Schema, "4.0.1.0");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console run: %s\n", e.what());
        return 1;
    }
    vcl::TCustomForm* form = console->Form();
    int code = 0;
    try {
        form->Show();
        TCardWindowDriver window(form);
        // Routes the driver's modal scripts to the user interface, which applies them to the next
        // dialog it shows.
        window.SetModalArranger(
            [&ui](TCardWindowDriver::TModalScript script) { ui.SetModalScript(std::move(script)); });
        // The settings are taken before anything changes, so they can be put back before Close,
        // which stores them.
        const TWindowSettings stored = window.Settings();
        // The viewer's workbook count before the run tells later whether this run showed any
        // workbook.
        const std::size_t shownBefore = ViewerWorkbooks().size();
        try {
            TickRecords(window, ui, r);
            if (r.Period.Given()) window.SetPeriod(r.Period.From, r.Period.To);
            std::vector<int> entries;
            // Each report is ticked in the order given, and its entry position is kept for
            // SetWordOptions.
            for (const std::string& report : r.Reports) entries.push_back(window.TickReport(report));
            // The operator words are set before the raw --set values, so a --set naming the same
            // control wins.
            SetWordOptions(window, r, entries);
            for (const auto& [name, value] : r.Options) window.SetOption(name, value);
            {
                // The folder given is meant: the window's question whether to move the
                // send folder there is answered yes, whatever --no says of the run.
                TRunUI::TAnswerScope yes(ui, vcl::IDYES);
                window.SetOutput(r.Output, r.Folder);
            }
            // The command line says where the letters go: to the one address given, or
            // else to each record's own, whatever the window kept from its operator.
            if (!r.Address.empty()) window.SetFixedAddress(r.Address);
            else if (r.Output == "email")
                window.SetRecordAddresses();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "console run: %s\n", e.what());
            // Setup errors, such as unknown records, reports, controls or values, are exit code 2
            // and skip the run.
            code = 2;
        }
        if (code == 0) {
            // The problem count and a cleared summary mark where this run's own messages begin.
            const std::size_t before = ui.Problems().size();
            ui.ClearLastList();
            try {
                window.Run();
            } catch (const std::exception& e) {
                // A report whose error ends the run: shown, and the run failed.
                if (gInterrupted) throw;
                vcl::Application()->ShowException(e);
                code = 1;
            }
            // Any new problem, or a summary listing failures, makes the run fail even without an
            // exception.
            if (ui.Problems().size() > before || ui.LastListHasFailures()) code = 1;
            HintAtFormat(ui.Problems(), before);
            // Preview counts as success when the viewer got new workbooks, even with an empty
            // summary.
            const bool shown = r.Output == "preview" && ViewerWorkbooks().size() > shownBefore;
            if (ui.LastList().empty() && !shown && code == 0) {
                std::fprintf(stderr, "%s\n",
                             CaseMessageTxt("console run: окно не сформировало ни одного отчёта",
                                            "console run: the window made no report")
                                 .c_str());
                code = 1;
            }
            // With --no, the prepared jobs stay in the folder and only their place is printed.
            // Exit code 0 is still possible.
            if (r.Output == "email" && r.Answer == vcl::IDNO) {
                std::printf("%s %s\n",
                            CaseMessageTxt("Подготовленные отчёты не отправлены (--no); они в папке",
                                           "The prepared reports are not sent (--no); they are in")
                                .c_str(),
                            r.Folder.c_str());
            } else if (r.Output == "email") {
                // The jobs prepared go out now, also when some records were refused (those
                // are in the summary and the exit code).
                TRunUI::TAnswerScope yes(ui, vcl::IDYES);
                // A fresh problem count and a cleared summary make sure the sending's own lines
                // are the ones judged.
                const std::size_t problems = ui.Problems().size();
                ui.ClearLastList();
                // Send returns false when no job was prepared, which is reported and not counted
                // as a failure.
                if (!window.Send()) {
                    std::printf("%s\n",
                                CaseMessageTxt("Нет подготовленных к отправке отчётов.", "No e-mail job was prepared.")
                                    .c_str());
                } else {
                    int sent = 0, of = 0;
                    // A new problem during sending fails the run even when the counts in the
                    // summary match.
                    if (ui.Problems().size() > problems) code = 1;
                    if (!AllLettersSent(ui.LastList(), sent, of)) {
                        code = 1;
                        std::string failed;
                        // The mail sender's lines of the letters that did not go.
                        for (const std::string& line : ui.LastList())
                            if (line.rfind(CaseMessageTxt("Не отправлено: ", "Not sent: "), 0) == 0 ||
                                line.rfind(CaseMessageTxt("Отменено: ", "Cancelled: "), 0) == 0)
                                failed += "\n  " + line;
                        // Prints the unsent count worked out from the tail. With "3 / 4" it prints
                        // "letters not sent: 1 / 4", followed by the failed lines.
                        std::fprintf(stderr, "console run: %s%s\n",
                                     (CaseMessageTxt("не отправлено писем: ", "letters not sent: ") +
                                      std::to_string(of - sent) + " / " + std::to_string(of))
                                         .c_str(),
                                     failed.c_str());
                    }
                }
            }
        }
        // The window stores its settings when it closes: it gets those it was shown with.
        window.RestoreSettings(stored);
        // Close comes after RestoreSettings, so the settings the window stores are the ones it was
        // shown with.
        window.Close();
    } catch (const std::exception& e) {
        vcl::Application()->ShowException(e);
        code = 1;
    }
    // The console is ended on every path once it was built, before the exit code is chosen.
    console->End();
    // Ctrl+C is the progress window's cancel button: the run stopped where it was.
    return gInterrupted ? 130 : code;
}

// Parses the arguments, then either lists options or runs the window. The folder litter is swept
// before each return that follows WatchRunFolders.
int RunCommand(int argc, char** argv) {
    TRunRequest request;
    bool help = false;
    const std::string error = Parse(argc, argv, request, help);
    // When EndAfterParse gives a value, for a parse error or for help, the command ends with that
    // value.
    if (const auto end = EndAfterParse("run", error, help, Usage)) return *end;
    if (request.ListOptions) return ListOptions(request);
    TFolderLitter litter;
    WatchRunFolders(request, litter);
    // Preview has no folder, so only save and e-mail output check theirs, and a bad folder returns
    // 2.
    if (request.Output != "preview") {
        if (const std::string problem = CheckOutputFolder(request.Folder); !problem.empty()) {
            std::fprintf(stderr, "console run: %s\n", problem.c_str());
            litter.Sweep();
            return 2;
        }
        // Makes the folder absolute and normalized with a trailing delimiter, so "out" run from
        // "/data" becomes "/data/out/".
        request.Folder =
            rtl::IncludeTrailingPathDelimiter(std::filesystem::absolute(request.Folder).lexically_normal().string());
    }
    // The format holds for this process alone: a console beside it keeps the setting's.
    if (!request.Format.empty()) ::setenv("CR_REPORT_FORMAT", request.Format.c_str(), 1);
    // An Answer of 0 leaves each question to its default button.
    TRunUI ui(request.Answer);
    // RunCardWindow runs under the user interface set up with ui, and its exit code is returned
    // once the litter is swept.
    const int code = WithUserInterface(ui, [&] { return RunCardWindow(request, ui); });
    litter.Sweep();
    return code;
}
