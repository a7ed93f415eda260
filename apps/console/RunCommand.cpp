#include "RunCommand.h"

#include "CardWindowDriver.h"
#include "CommandSupport.h"
#include "PluginWindow.h"
#include "RunUI.h"

#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console run [--db FILE] [--page cards|clients|groups]\n"
                 "                   [--all | --cards N[,N…] | --condition TEXT] [--client ID|NAME] [--group NAME|ID]\n"
                 "                   --report N|CAPTION [--report …] [--from DATE --to DATE]\n"
                 "                   [--set CONTROL=VALUE …] [--preview | --save FOLDER | --email FOLDER [--address ADDR]]\n"
                 "                   [--yes | --no]\n"
                 "\n"
                 "Opens the card report window of R_Cards.dll on the database and does what an operator\n"
                 "does with it, through its controls: picks the record page, ticks the records, ticks the\n"
                 "reports, types the period, sets the reports' options, chooses the output and presses the\n"
                 "run button. The result summary of the window is printed. This is the way to schedule\n"
                 "nightly reports.\n"
                 "\n"
                 "Records (ticks live in this run's own session; another console does not see them):\n"
                 "  --page PAGE          the record page: cards (default), clients or groups\n"
                 "  --all                every record of the page's list\n"
                 "  --cards LIST         card numbers separated by commas\n"
                 "  --condition TEXT     the cards matching a condition over the list's columns, e.g.\n"
                 "                       \"CURRENT_BONUS > 100 AND ID_CARD_STATE = 1\"\n"
                 "  --client ID|NAME     the clients page, on this client; its cards unless --cards or\n"
                 "                       --condition narrow them\n"
                 "  --group NAME|ID      the groups page, this card subgroup ticked; its cards unless\n"
                 "                       --cards or --condition narrow them\n"
                 "\n"
                 "Reports:\n"
                 "  --report ENTRY       a report by its position in the list (0-13) or its caption; may be\n"
                 "                       given several times; they run in list order\n"
                 "  --from DATE          first day of the period: YYYY-MM-DD or DD.MM.YYYY\n"
                 "  --to DATE            last day of the period\n"
                 "  --set CONTROL=VALUE  an option of a report's parameter page, by the control's name:\n"
                 "                       a check box (1/0), a radio group or combo box (item position or\n"
                 "                       caption), a number edit (a number). For example:\n"
                 "                       --set ChBoxSumAmount0=1 --set chkUseIBSTrn=1 --set RG_POS0=1\n"
                 "                       --set ChBoxTurnOverTotal=0 --set chbShowHolders=1\n"
                 "                       --set numedtDscntRangeB12=2 --set numedtDscntRangeE12=5\n"
                 "\n"
                 "Output (one of):\n"
                 "  --preview            show each workbook with the viewer (default)\n"
                 "  --save FOLDER        save each workbook into the folder, named after the report\n"
                 "  --email FOLDER       prepare each workbook in a folder per addressee and day under the\n"
                 "                       folder and send the prepared jobs through the server's mail settings\n"
                 "  --address ADDR       with --email: one fixed addressee for all records (the e-mail\n"
                 "                       page's \"fixed address\"); each record's client address otherwise\n"
                 "\n"
                 "Questions the window asks are answered with --yes or --no; without them the default\n"
                 "button of each question is taken.\n"
                 "\n"
                 "Other options:\n"
                 "  --db FILE            the processing database (default: demo.db beside this program)\n"
                 "  --schema NAME        the schema (default: the database's own)\n"
                 "  -h, --help           show this help\n"
                 "\n"
                 "Exit code: 0 when every report was made (or had no data), 1 when a report failed or the\n"
                 "window refused the run, 2 for bad arguments or values the database does not know, 130\n"
                 "when Ctrl+C cancelled the run (the reports saved before it stay).\n");
}

// Splits NAME=VALUE.
bool SplitOption(const std::string& text, std::pair<std::string, std::string>& out) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {rtl::Trim(text.substr(0, eq)), text.substr(eq + 1)};
    return true;
}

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
            if (r.Answer != 0) return "give only one of --yes and --no";
            r.Answer = a == "--yes" ? vcl::IDYES : vcl::IDNO;
            continue;
        }
        if (a == "--preview") {
            r.Output = "preview";
            ++outputs;
            continue;
        }
        const bool takesValue = a == "--db" || a == "--schema" || a == "--page" || a == "--cards" ||
                                a == "--condition" || a == "--client" || a == "--group" || a == "--report" ||
                                a == "--from" || a == "--to" || a == "--set" || a == "--save" || a == "--email" ||
                                a == "--address";
        if (!takesValue) return "unknown option \"" + a + "\"";
        if (i + 1 >= argc) return a + " needs a value";
        const std::string v = argv[++i];
        if (a == "--db")
            r.Db = v;
        else if (a == "--schema")
            r.Schema = v;
        else if (a == "--page") {
            const std::string p = rtl::LowerCase(rtl::Trim(v));
            if (p != "cards" && p != "clients" && p != "groups")
                return "unknown page \"" + v + "\" (cards, clients or groups)";
            r.Page = p;
        } else if (a == "--cards") {
            std::vector<long long> numbers;
            if (!ParseNumberList(v, numbers)) return "--cards \"" + v + "\" is not card numbers separated by commas";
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
            if (std::string error = r.Period.Read(a, v); !error.empty()) return error;
        } else if (a == "--address") {
            if (rtl::Trim(v).empty()) return "--address is empty";
            r.Address = rtl::Trim(v);
        } else if (a == "--set") {
            std::pair<std::string, std::string> option;
            if (!SplitOption(v, option)) return "--set \"" + v + "\" is not CONTROL=VALUE";
            r.Options.push_back(option);
        } else {
            r.Output = a.substr(2);
            if (rtl::Trim(v).empty()) return a + " needs a folder";
            r.Folder = v;
            ++outputs;
        }
    }
    if (outputs > 1) return "give only one of --preview, --save and --email";
    if (records > 1) return "give only one of --all, --cards and --condition";
    if (!r.Address.empty() && r.Output != "email") return "--address goes with --email";
    if (!r.Client.empty() && !r.Group.empty()) return "give only one of --client and --group";
    if (!r.Client.empty() && !r.Page.empty() && r.Page != "clients")
        return "--client works on the clients page, not \"" + r.Page + "\"";
    if (!r.Group.empty() && !r.Page.empty() && r.Page != "groups")
        return "--group works on the groups page, not \"" + r.Page + "\"";
    if (r.Reports.empty()) return "no report is given (--report)";
    if (std::string error = r.Period.Check(); !error.empty()) return error;
    return {};
}

// Ticks the records the request names on the page the driver shows.
void TickRecords(TCardWindowDriver& window, TRunUI& ui, const TRunRequest& r) {
    if (!r.Client.empty())
        window.ChooseClient(r.Client);
    else if (!r.Group.empty())
        window.ChooseGroup(r.Group);
    else
        window.SelectPage(r.Page.empty() ? "cards" : r.Page);

    if (!r.Cards.empty())
        window.TickCards(r.Cards);
    else if (!r.Condition.empty()) {
        // The condition dialog of the parameter library: the condition typed, OK pressed.
        // A condition it does not take brings it back; that second time it is cancelled.
        ui.SetModalScript([&r](vcl::TCustomForm& dialog) {
            auto* edit = dynamic_cast<vcl::TEdit*>(dialog.FindComponent("edCondition"));
            auto* ok = dynamic_cast<vcl::TButton*>(dialog.FindComponent("btnOk"));
            if (!edit || !ok) return;
            edit->SetFocus();
            edit->UserType(r.Condition);
            ok->UserClick();
        });
        const std::size_t problems = ui.Problems().size();
        window.TickByCondition();
        if (ui.Problems().size() > problems)
            throw std::runtime_error("the condition \"" + r.Condition + "\" was not taken");
    } else if (r.All || !r.Client.empty() || !r.Group.empty()) {
        window.TickAll();
    }
}

}  // namespace

int RunCardWindow(const TRunRequest& r, TRunUI& ui) {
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
        try {
            TickRecords(window, ui, r);
            if (r.Period.Given()) window.SetPeriod(r.Period.From, r.Period.To);
            for (const std::string& report : r.Reports) window.TickReport(report);
            for (const auto& [name, value] : r.Options) window.SetOption(name, value);
            window.SetOutput(r.Output, r.Folder);
            if (!r.Address.empty()) window.SetFixedAddress(r.Address);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "console run: %s\n", e.what());
            code = 2;
        }
        if (code == 0) {
            const std::size_t before = ui.Problems().size();
            window.Run();
            if (ui.Problems().size() > before || ui.LastListHasFailures()) code = 1;
            if (ui.LastList().empty() && code == 0) {
                std::fprintf(stderr, "console run: the window made no report\n");
                code = 1;
            }
            // E-mail was asked for: the jobs prepared go out now, also when some records
            // were refused (those are in the summary and the exit code).
            if (r.Output == "email") {
                TRunUI sender(vcl::IDYES);
                bool offered = false;
                {
                    // An error of the sending must not leave the service on `sender`,
                    // through which it is then shown.
                    vcl::TUserInterfaceScope installed(sender);
                    offered = window.Send();
                }
                if (!offered) std::printf("No e-mail job was prepared.\n");
                if (!sender.Problems().empty()) code = 1;
            }
        }
        window.Close();
    } catch (const std::exception& e) {
        vcl::Application()->ShowException(e);
        code = 1;
    }
    console->End();
    // Ctrl+C is the progress window's cancel button: the run stopped where it was.
    return gInterrupted ? 130 : code;
}

int RunCommand(int argc, char** argv) {
    TRunRequest request;
    bool help = false;
    const std::string error = Parse(argc, argv, request, help);
    if (const auto end = EndAfterParse("run", error, help, Usage)) return *end;
    if (request.Output != "preview") {
        if (const std::string problem = CheckOutputFolder(request.Folder); !problem.empty()) {
            std::fprintf(stderr, "console run: %s\n", problem.c_str());
            return 2;
        }
        request.Folder =
            rtl::IncludeTrailingPathDelimiter(std::filesystem::absolute(request.Folder).lexically_normal().string());
    }
    TRunUI ui(request.Answer);
    return WithRunUI(ui, [&] { return RunCardWindow(request, ui); });
}
