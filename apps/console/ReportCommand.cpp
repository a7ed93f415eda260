/*
 * Runs the report subcommand, which makes one card report without the window and saves it as a
 * workbook. Parse turns the arguments into a TReportRequest and checks each report option against
 * the card window's option table and the chosen entry. Run checks the database and the output
 * folder, connects a session, validates the cards, fills the server's temporary lists that the
 * entry's procedures read, and builds the parameter set the window would. It then makes the
 * entry's report object, executes it and saves it. ReportCommand runs this under TReportTerminal
 * and maps the outcome to exit codes 0, 1, 2 or 130.
 */
#include "ReportCommand.h"

#include "ora/Engine.h"

#include "CommandSupport.h"

#include "R_Cards/uCardReportOptions.h"
#include "R_Cards/uEXLReestrCard.h"
#include "R_Cards/uEXLRuvCrdOth_TrnResult.h"
#include "R_Cards/uEXLRuvCrd_CurrentBonus.h"
#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnOfLevelDiscount.h"
#include "R_Cards/uEXLRuvCrd_TurnOilGoods.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS_Services.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"
#include "R_Cards/uEXLWrittenOfBonus.h"
#include "R_Cards/udmEXLRuvCrd_CardGroupHistory.h"
#include "R_Cards/udmEXLRuvCrd_MonthTurnoverSRV.h"
#include "R_Cards/udmexlUnservedCards.h"

#include "ComUnits/uComDBFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uItemID.h"
#include "ComUnits/uParams.h"
#include "FormReposit/uOracleBaseTypes.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/DateTime.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "server/Packages.h"
#include "server/ServerObjects.h"
#include "vcl/TerminalUI.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- what was asked

struct TReportRequest {
    // User defaults to the operator login RUV. Entry stays -1 until --entry is given, and Parse
    // refuses a request still holding -1.
    std::string Db, Out, User = "RUV";
    int Entry = -1;
    bool AllCards = false;
    std::vector<long long> Cards;
    // From and To mean something only once HaveFrom or HaveTo is set. Parse fills both for undated
    // entries.
    rtl::TDateTime From, To;
    bool HaveFrom = false, HaveTo = false;
    bool SumAmount = false, WrittenBonus = false, Goods = false, ClientDetail = false, Holders = false,
         PosAddress = false, TotalsOnly = false, Bonus = false, ServiceTotals = false, ServiceDetail = false;
    int Order = 0;  // the item of the window's "Сортировать" group
    int Round = 1;  // the decimals of the discount percent
    // PosKind names a server parameter. Run looks its text up to get the code of the service point
    // types.
    std::string PosKind = "ALL_EM";
    std::string CardKind = "NOTFREE";  // the register's kind of cards
    bool Inn = false, Fax = false;
    // The discount range covers 0 to 100 percent unless a range option narrows it.
    double DiscountFrom = 0, DiscountTo = 100;
    // The lists chosen by number (schemes, points, oil-services, goods-services); a list
    // not given, or "all", is every object of its kind.
    std::map<std::string, std::vector<long long>> Lists;
};

// The report list entries this command runs, with their captions in the window's list,
// what each shows, and whether it covers a period.
struct TEntry {
    int Number;
    const char* Caption;
    const char* Shows;
    bool Period = true;
};
// FindEntry accepts exactly these numbers. Entry 12 has no case of its own in Run's switch and
// gets the report made by the default branch.
constexpr TEntry kEntries[] = {
    {0, "Отчет по обслуживаниям", "every servicing of the cards"},
    {1, "Оборот по обслуживанию",
     "servicings grouped by card (and client), card totals; with --totals-only one row of totals per card"},
    {2, "Оборот по услугам", "per card, one row per service; totals per service"},
    {3, "Оборот по ТО", "per card, one row per service point (with --service-detail per point and service)"},
    {4, "Текущие бонусы", "each card's bonus account as it stands (no period)", false},
    {5, "Отчет по скидкам", "servicings summed per card (and service) and discount level"},
    {6, "Обслуживания при изменении скидки", "the servicings at which a discount level changed"},
    {7, "Реестр карт", "the cards of a kind with their clients, as they stand (no period)", false},
    {8, "Списанные бонусы", "each bonus written off the cards"},
    {9, "Месячные обороты по услугам",
     "per card (with --service-detail per card and service) the sum paid in each month, with its share"},
    {10, "История групп карт", "the cards' moves between card subgroups, whenever they were (no period)", false},
    {11, "Необслуженные карты", "the cards without a servicing in the period"},
    {12, "Оборот по обслуживанию-2", "servicings by discount range and bonus scheme, cards counted per scheme"},
    {13, "Оборот по нефтепродуктам и сопутствующим товарам", "per card, oil products and goods apart and together"},
};

// Joins the entry numbers for messages. The first has no separator, the last is preceded by " or
// ", and the others by ", ", so 0 to 13 gives "0, 1, …, 12 or 13".
std::string EntryNumbers() {
    std::string out;
    for (std::size_t i = 0; i < std::size(kEntries); ++i)
        out += (i == 0 ? "" : i + 1 == std::size(kEntries) ? " or " : ", ") + std::to_string(kEntries[i].Number);
    return out;
}

const TEntry* FindEntry(int number) {
    for (const TEntry& e : kEntries)
        if (e.Number == number) return &e;
    return nullptr;
}

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console report --db FILE --entry N --cards all|NUMBER[,NUMBER…] --from DATE --to DATE\n"
                 "                      [options] --out FILE.xlsx|FILE.xls|FILE.xlsm\n"
                 "\n"
                 "Makes one report of the card report service over a processing database, without the\n"
                 "window, and saves it. A long run shows a progress bar; Ctrl+C cancels it and nothing is\n"
                 "written (an existing file stays as it was).\n"
                 "\n"
                 "Reports (--entry):\n");
    for (const TEntry& e : kEntries) {
        std::string head = std::to_string(e.Number);
        // The number is padded to four characters so the captions after it line up. For example,
        // "4" becomes "4" followed by three spaces.
        head.resize(4, ' ');
        std::fprintf(out, "%s", HelpEntry(head + e.Caption, e.Shows, 41).c_str());
    }
    std::fprintf(out,
                 "\n"
                 "Required:\n"
                 "  --db FILE|URI      the processing database, a file or a postgresql:// server\n"
                 "                     (console demo-db makes one)\n"
                 "  --entry N          the report, as numbered above\n"
                 "  --cards LIST       \"all\", or card numbers separated by commas\n"
                 "  --from DATE        first day of the period: YYYY-MM-DD or DD.MM.YYYY (a time may follow)\n"
                 "  --to DATE          last day of the period (the whole day without a time); entries 4,\n"
                 "                     7 and 10 take no period\n"
                 "  --out FILE         the workbook to write; its extension chooses the format\n"
                 "\n"
                 "Options:\n"
                 "  --user LOGIN             the operator the report names (default RUV)\n");
    // The report options are those of the card window's parameter pages (console run
    // takes the same words).
    for (const TCardReportOption& o : CardReportOptions()) {
        // An option is listed only under the entries CardOptionPlace admits it for. An option of
        // none of this command's entries is left out of the help.
        std::vector<int> made;
        for (const TEntry& e : kEntries)
            if (CardOptionPlace(o, e.Number)) made.push_back(e.Number);
        if (made.empty()) continue;
        // The option's value name follows its word only when the table gives one.
        std::string head = "--" + std::string(o.Word) + (o.Value[0] ? " " + std::string(o.Value) : "");
        std::string help = o.Help;
        std::string entries;
        for (std::size_t i = 0; i < made.size(); ++i) entries += (i ? ", " : "") + std::to_string(made[i]);
        // The entries are appended to the help text. For example, made {3, 9} gives " (entries 3,
        // 9)", and a single entry uses the singular.
        help += std::string(made.size() > 1 ? " (entries " : " (entry ") + entries + ")";
        if (o.Kind == TCardOptionKind::Choice) help += ": " + CardChoiceWords(o, false);
        std::fprintf(out, "%s", HelpEntry(head, help, 24).c_str());
    }
    std::fprintf(out,
                 "  --lang ru|en             the language of the report and the messages\n"
                 "  -h, --help               show this help\n"
                 "\n"
                 "Exit code 0 when the report was saved or had no data, 1 when it failed, 2 for bad\n"
                 "arguments or values the database does not know (a card, a scheme, the database or the\n"
                 "output folder), 130 when cancelled.\n");
}

// ---- parsing

// A check box's word into the request.
void TakeFlag(TReportRequest& r, const TCardReportOption& o, bool on) {
    // Maps the option word to its field. A flag word not in this list leaves the request
    // unchanged.
    const std::string w = o.Word;
    bool* flag = w == "sum-amount"       ? &r.SumAmount
                 : w == "written-bonus"  ? &r.WrittenBonus
                 : w == "goods"          ? &r.Goods
                 : w == "client-detail"  ? &r.ClientDetail
                 : w == "holders"        ? &r.Holders
                 : w == "pos-address"    ? &r.PosAddress
                 : w == "totals-only"    ? &r.TotalsOnly
                 : w == "bonus"          ? &r.Bonus
                 : w == "service-totals" ? &r.ServiceTotals
                 : w == "service-detail" ? &r.ServiceDetail
                 : w == "inn"            ? &r.Inn
                 : w == "fax"            ? &r.Fax
                                         : nullptr;
    if (flag) *flag = on;
}

// A valued word into the request; answers the error naming the value, or nothing.
std::string TakeValue(TReportRequest& r, const TCardReportOption& o, const std::string& text) {
    switch (o.Kind) {
        case TCardOptionKind::Choice: {
            const TCardOptionChoice* c = FindCardChoice(o, text);
            if (!c) return "\"" + text + "\" is not " + o.ChoiceOf + " (" + CardChoiceWords(o, false) + ")";
            // Choice options are routed by word. order stores the chosen item's index, card-kind
            // stores its parameter text, and any other choice option sets PosKind.
            if (std::string(o.Word) == "order")
                r.Order = c->Item;
            else if (std::string(o.Word) == "card-kind")
                r.CardKind = c->Param;
            else
                r.PosKind = c->Param;
            return {};
        }
        // Any Number option writes r.Round.
        case TCardOptionKind::Number: return ReadCardNumber(o, text, r.Round);
        case TCardOptionKind::Range: return ReadPercentRange(text, r.DiscountFrom, r.DiscountTo);
        case TCardOptionKind::List: {
            // Each list is kept under its option word and cleared before it is read. "all", in any
            // case and with surrounding spaces, leaves it empty, which later means every object of
            // the kind.
            std::vector<long long>& list = r.Lists[o.Word];
            list.clear();
            if (!rtl::SameText(rtl::Trim(text), "all") && !ParseNumberList(text, list))
                return "\"" + text + "\" is neither \"all\" nor numbers separated by commas";
            return {};
        }
        default: return {};
    }
}

// Parses the arguments; answers an error text ("" when they are sound).
std::string Parse(int argc, char** argv, TReportRequest& r, bool& help) {
    help = false;
    std::set<std::string> seen;
    std::vector<const TCardReportOption*> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            help = true;
            return {};
        }
        // Values are consumed by value() advancing i, so only option words reach this check. An
        // exact word given twice is refused.
        if (!seen.insert(a).second) return "the option " + a + " is given twice";
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto needs = [&](const char* v) { return v ? std::string() : a + " needs a value"; };
        // The report options by their words, from the card window's table; a check box's
        // word may come as "--no-WORD".
        const bool no = a.rfind("--no-", 0) == 0;
        const TCardReportOption* option = a.rfind("--", 0) == 0 ? FindCardReportOption(a.substr(2)) : nullptr;
        if (!option && no) {
            option = FindCardReportOption(a.substr(5));
            if (option && option->Kind != TCardOptionKind::Flag) option = nullptr;
        }
        if (option) {
            // This catches "--X" given together with "--no-X", which the literal check above lets
            // through.
            if (std::find(words.begin(), words.end(), option) != words.end())
                return "the option --" + std::string(option->Word) + " is given twice";
            words.push_back(option);
            if (option->Kind == TCardOptionKind::Flag) {
                // The flag is off only when the argument was the "--no-" form. For "--no-bonus"
                // the text after "--" is "no-bonus", which differs from the word "bonus", so the
                // flag goes off; "--bonus" turns it on.
                TakeFlag(r, *option, !(no && option->Word != a.substr(2)));
                continue;
            }
            const char* v = value();
            // The error reads as the option needing a value, followed by the option's value name
            // in parentheses.
            if (!v) return needs(v) + " (" + option->Value + ")";
            if (std::string error = TakeValue(r, *option, v); !error.empty()) return a + " " + error;
            continue;
        }
        if (a != "--db" && a != "--out" && a != "--user" && a != "--entry" && a != "--cards" && a != "--from" &&
            a != "--to")
            return "unknown argument \"" + a + "\"";
        const char* v = value();
        if (!v) return needs(v);
        const std::string text = v;
        if (a == "--db")
            r.Db = text;
        else if (a == "--out")
            r.Out = text;
        else if (a == "--user")
            r.User = text;
        else if (a == "--entry") {
            long long n = 0;
            // The value must be a whole number that is one of the entries in kEntries. Otherwise
            // the message lists the entries that are accepted.
            if (!ParseWhole(text, n) || !FindEntry(static_cast<int>(n)))
                return "--entry " + text + " is not a report this command makes (" + EntryNumbers() + ")";
            r.Entry = static_cast<int>(n);
        } else if (a == "--cards") {
            // "all" is accepted in any case. A blank list is refused, and anything else must be
            // comma-separated card numbers, which are added to r.Cards.
            if (rtl::SameText(rtl::Trim(text), "all"))
                r.AllCards = true;
            else if (rtl::Trim(text).empty())
                return "--cards names no card";
            else if (!ParseNumberList(text, r.Cards))
                return "--cards \"" + text + "\" is neither \"all\" nor card numbers separated by commas";
        } else {
            rtl::TDateTime when;
            bool hasTime = false;
            if (!ParseDate(text, when, hasTime))
                return a + " \"" + text + "\" is not a date (YYYY-MM-DD or DD.MM.YYYY, a time may follow)";
            if (a == "--from") {
                r.From = when;
                r.HaveFrom = true;
            } else {
                // A day without a time ends at its last millisecond, as the window's period does.
                r.To = hasTime ? when : rtl::EndOfTheDay(when);
                r.HaveTo = true;
            }
        }
    }
    if (r.Db.empty()) return "--db FILE is missing";
    if (r.Entry < 0) return "--entry N is missing";
    if (!r.AllCards && r.Cards.empty()) return "--cards is missing";
    // Entries without a period (4, 7 and 10) given neither date get today. If only one date is
    // given, the other is still required below.
    if (!FindEntry(r.Entry)->Period && !r.HaveFrom && !r.HaveTo) {
        // The accounts and cards as they stand: the period is the day of the run.
        r.From = rtl::Date();
        r.To = rtl::EndOfTheDay(r.From);
        r.HaveFrom = r.HaveTo = true;
    }
    if (!r.HaveFrom || !r.HaveTo) return r.HaveFrom ? "--to DATE is missing" : "--from DATE is missing";
    // An equal start and end are allowed; only an end before the start is refused.
    if (r.To.Value() < r.From.Value())
        return "the period ends (" + rtl::FormatDateTime("dd.mm.yyyy", r.To) + ") before it begins (" + rtl::FormatDateTime("dd.mm.yyyy", r.From) + ")";
    if (r.Out.empty()) return "--out FILE is missing";
    // The extension is lowercased, so "REPORT.XLSX" passes.
    const std::string ext = rtl::LowerCase(rtl::ExtractFileExt(r.Out));
    if (ext != ".xlsx" && ext != ".xls" && ext != ".xlsm") return "--out \"" + r.Out + "\": the file must end in .xlsx, .xls or .xlsm";
    // Options are checked against the entry only after the loop, since they may come before
    // --entry.
    for (const TCardReportOption* o : words)
        if (!CardOptionPlace(*o, r.Entry))
            return "--" + std::string(o->Word) + " is an option of entry " + CardOptionEntries(*o) + ", not of entry " +
                   std::to_string(r.Entry) + " (its options: " + CardOptionsOfEntry(r.Entry) + ")";
    // The services of entry 9 are chosen only for its rows per service, as on its page.
    for (const TCardReportOption* o : words)
        if (std::string(o->Word) == "services" && !r.ServiceDetail) return "--services needs --service-detail";
    return {};
}

// ---- the terminal, with Ctrl+C as the progress window's cancel button

// The console's terminal, remembering the texts of the boxes it showed (so an error
// already shown is not printed twice).
class TReportTerminal : public vcl::TUserInterface {
public:
    // The text is stored trimmed, matching the trimmed text that Shown compares.
    int MessageBox(const vcl::TMessageBoxInfo& box) override {
        shown_.insert(rtl::Trim(box.Text));
        return terminal_.MessageBox(box);
    }
    void Beep(vcl::UINT type) override { terminal_.Beep(type); }
    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text, int count) override {
        // The terminal's progress view is wrapped in a TCancelableProgress before it is returned.
        return std::make_unique<TCancelableProgress>(terminal_.OpenProgress(caption, text, count));
    }
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override { terminal_.ShowList(lines, caption); }
    bool Shown(const std::string& text) const { return shown_.count(rtl::Trim(text)) > 0; }

private:
    vcl::TTerminalUI terminal_;
    std::set<std::string> shown_;
};

// ---- the run

// A value of the command line the database or the file system does not know: the same
// exit code as any other bad argument.
struct TBadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The deleter frees the run's owner component through TObject::Free.
struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

// Makes a stored procedure owned by owner, bound to the session and prepared. The caller then sets
// its parameters and executes it.
ora::TOraStoredProc* Proc(vcl::TComponent* owner, ora::TOraSession* s, const std::string& name) {
    auto* p = vcl::Create<ora::TOraStoredProc>(owner);
    p->SetSession(s);
    p->SetStoredProcName(name);
    p->Prepare();
    return p;
}

// The card numbers of the database, to check the chosen ones against.
std::vector<long long> KnownCards(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema) {
    auto* q = vcl::Create<ora::TOraQuery>(owner);
    q->SetSession(s);
    // The schema name is put into the SQL text. NAME is read as a float and converted to a whole
    // number.
    q->SetSQLText("SELECT NAME FROM " + schema + ".V_RUV_CARD ORDER BY NAME");
    q->SetFetchAll(true);
    q->Open();
    std::vector<long long> cards;
    db::TField* name = q->FieldByName("NAME");
    for (q->First(); !q->Eof(); q->Next()) cards.push_back(static_cast<long long>(name->GetAsFloat()));
    return cards;
}

// The report's cards into the server's temporary list, as the window sends them.
void SendCards(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema, const std::vector<long long>& cards) {
    // The card rows of this data type are cleared before the new ones are inserted.
    ora::TOraStoredProc* clear = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.CLEAR_OF_DATATYPE");
    clear->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
    clear->ExecProc();
    ora::TOraStoredProc* ins = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
    // All the inserts run in one transaction, one call per card.
    s->RunInTransaction([&] {
        for (long long card : cards) {
            ins->ParamByName("PNAME").SetAsString(std::to_string(card));
            ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
            ins->ExecProc();
        }
    });
}

// The objects of a list chosen by number as the window's selection dialog gives them
// (every object of the kind when none is named): a number the database does not know is
// refused, naming it. `objects` answers the kind's numbers and names.
void ChosenItems(TDBItemList& list, vcl::TComponent* owner, ora::TOraSession* s, const std::vector<long long>& numbers,
                 const std::string& what, const std::string& objects) {
    // With no numbers the list stays empty, and SendList then asks for every object with
    // ALL_RECORD 1.
    if (numbers.empty()) return;
    auto* q = vcl::Create<ora::TOraQuery>(owner);
    q->SetSession(s);
    q->SetSQLText(objects);
    q->Open();
    std::map<long long, std::string> names;
    // Column 0 holds the object's number and column 1 its name.
    for (q->First(); !q->Eof(); q->Next())
        names[static_cast<long long>(q->Fields(0)->GetAsFloat())] = q->Fields(1)->GetAsString();
    for (long long n : numbers) {
        // An unknown number ends the run with exit code 2, naming the kind and the number.
        if (!names.count(n)) throw TBadValue("there is no " + what + " " + std::to_string(n) + " in the database");
        list.Add(new TDBItem(names[n], static_cast<double>(n)));
    }
}

// A list into its temporary list through the window's sender of the kind: ALL_RECORD
// when the list is empty (every object), DATA_TYPE for a typed service list.
void SendList(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema, const std::string& procedure,
              const std::string& listParam, const TDBItemList& list, const std::string& dataType = {}) {
    TOracleDBItem array(s, -1, list, schema);
    ora::TOraStoredProc* send = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK." + procedure);
    send->ParamByName(listParam).SetAsObject(array.ArrayObject);
    // An empty list sends ALL_RECORD 1, and a list with items sends 0.
    send->ParamByName("ALL_RECORD").SetAsInteger(list.Count() == 0 ? 1 : 0);
    if (!dataType.empty()) send->ParamByName("DATA_TYPE").SetAsString(dataType);
    send->ExecProc();
}

// The lists the entry's procedures read, as the window sends them for it: the bonus
// schemes of entry 12, the service points of entries 3 and 9 (and the services of entry 9
// with its rows per service), the oil products and goods of entry 13, the card list of the
// register (entry 7).
void SendLists(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema, const TReportRequest& r,
               const std::vector<long long>& cards) {
    // Answers a copy of the numbers chosen under the word, or an empty list when the option was
    // not given.
    const auto numbers = [&r](const char* word) {
        auto it = r.Lists.find(word);
        return it == r.Lists.end() ? std::vector<long long>{} : it->second;
    };
    if (r.Entry == 12) {
        TDBItemList schemes;
        ChosenItems(schemes, owner, s, numbers("schemes"), "bonus scheme",
                    "SELECT RUV_TYPE, NAME FROM " + schema + ".BONUS_SCHEME");
        SendList(owner, s, schema, "GET_SELECT_SHEM_LIST", "PID_SHEM_LIST", schemes);
    }
    if (r.Entry == 7) {
        // Every chosen card by its number, whatever its state: the register picks its kind.
        TDBItemList list;
        // The register is sent the run's card list (all cards, or the checked chosen ones), each
        // item named by its number.
        for (long long c : cards) list.Add(new TDBItem("карта: " + std::to_string(c), static_cast<double>(c)));
        SendList(owner, s, schema, "GET_SELECT_CARDLIST", "PID_CARDLIST", list);
    }
    if (r.Entry == 9 && r.ServiceDetail) {
        TDBItemList services;
        ChosenItems(services, owner, s, numbers("services"), "service",
                    "SELECT ID_SERVICE, NAME FROM " + schema + ".SERVICE");
        SendList(owner, s, schema, "GET_SELECT_SERVICELIST", "PID_SERVICELIST", services);
    }
    if (r.Entry == 3 || r.Entry == 9) {
        TDBItemList points;
        ChosenItems(points, owner, s, numbers("points"), "service point",
                    "SELECT ID_POS, NAME FROM " + schema + ".POS");
        SendList(owner, s, schema, "GET_SELECT_POSLIST", "PID_POSLIST", points);
    }
    if (r.Entry == 13) {
        const std::string services = "SELECT ID_SERVICE, NAME FROM " + schema + ".SERVICE";
        // Entry 13 makes two passes, goods and then oil. Each pass clears its type's temporary
        // rows and sends its list tagged with that type.
        for (const auto& [word, type] : {std::pair{"goods-services", "good"}, std::pair{"oil-services", "oil"}}) {
            ora::TOraStoredProc* clear = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.CLEAR_OF_DATATYPE");
            clear->ParamByName("PDATA_TYPE").SetAsString(type);
            clear->ExecProc();
            TDBItemList chosen;
            ChosenItems(chosen, owner, s, numbers(word), "service", services);
            SendList(owner, s, schema, "GET_SELECT_SERVICELIST_TYPE", "PID_SERVICELIST", chosen, type);
        }
    }
}

// The services of entry 5 into their temporary list: every service, as the window sends
// them when the operator chose none.
void SendAllServices(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema) {
    // Sends an empty array with ALL_RECORD 1, which stands for every service.
    TDBItemList none;
    TOracleDBItem array(s, -1, none, schema);
    ora::TOraStoredProc* send = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.GET_SELECT_SERVICELIST");
    send->ParamByName("PID_SERVICELIST").SetAsObject(array.ArrayObject);
    send->ParamByName("ALL_RECORD").SetAsInteger(1);
    send->ExecProc();
}

std::string SizeText(std::uintmax_t bytes) {
    char buf[32];
    // Sizes of 1024 × 1024 bytes and more are shown in MB, smaller ones in KB. For example, 1536
    // bytes is "1.5 KB" and 3145728 bytes is "3.0 MB".
    if (bytes >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return buf;
}

int Run(const TReportRequest& r) {
    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    // A server address skips the file check; a file path must name an existing regular file.
    if (!ora::IsServerAddress(r.Db) && !std::filesystem::is_regular_file(r.Db, ec))
        throw TBadValue("the database \"" + r.Db + "\" does not exist (make one with: console demo-db \"" + r.Db +
                        "\")");
    // The output path is expanded first, so a bare file name checks the current folder.
    const std::string folder = rtl::ExtractFileDir(rtl::ExpandFileName(r.Out));
    if (!std::filesystem::is_directory(folder, ec))
        throw TBadValue("the output folder \"" + folder + "\" does not exist");
    // The folder is checked for write access before any database work, so a bad --out ends with
    // exit code 2 early.
    if (::access(folder.c_str(), W_OK) != 0)
        throw TBadValue("the output folder \"" + folder + "\" cannot be written to");

    // Every component of the run is owned here and freed when Run returns or throws.
    std::unique_ptr<vcl::TComponent, TFree> owner(vcl::Create<vcl::TComponent>(nullptr));
    auto* session = vcl::Create<ora::TOraSession>(owner.get());
    session->SetServer(r.Db);
    session->SetUsername(r.User);
    server::Attach(*session);
    session->Connect();
    const std::string schema = session->Schema();

    // The database's cards are always read. With "all" they are the list; otherwise every unknown
    // chosen card is named in one message, such as "no such card in the database: 5, 9".
    std::vector<long long> cards = KnownCards(owner.get(), session, schema);
    if (!r.AllCards) {
        const std::set<long long> known(cards.begin(), cards.end());
        std::string unknown;
        for (long long c : r.Cards)
            if (!known.count(c)) unknown += (unknown.empty() ? "" : ", ") + std::to_string(c);
        if (!unknown.empty()) throw TBadValue("no such card in the database: " + unknown);
        cards = r.Cards;
    }
    // A database without cards is an ordinary failure, exit code 1, not a bad argument.
    if (cards.empty()) throw rtl::Exception("the database has no cards");
    SendCards(owner.get(), session, schema, cards);
    SendLists(owner.get(), session, schema, r, cards);
    // Entry 5 also gets every service in its temporary list.
    if (r.Entry == 5) SendAllServices(owner.get(), session, schema);

    // The window's parameter set, and the states of the window's controls the reports read.
    TMyParams params;
    // The parameters carry the window's control names. ISGroup is always false here.
    params.CreateParam(ptBoolean, "ISGroup")->SetAsBoolean(false);
    params.CreateParam(ptBoolean, "SRVDetail")->SetAsBoolean(r.ServiceDetail);
    params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(r.SumAmount);
    params.CreateParam(ptBoolean, "BNSDetail")->SetAsBoolean(r.Bonus);
    rtl::IPtr<IParamDM> paramDM = GetIntParamDM(session, schema);
    // PosKind is looked up among the server's parameters. An empty text means no code, and the run
    // stops.
    const std::string posCode = paramDM->GetParamText(r.PosKind, "");
    if (posCode.empty()) throw rtl::Exception("the server's parameters have no code for the service points " + r.PosKind);
    params.CreateParam(ptString, "AllowPOSType")->SetAsString(posCode);
    params.CreateParam(ptInteger, "DSCNTRound")->SetAsInteger(r.Round);
    // Both written-bonus parameters take the same flag.
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus0")->SetAsBoolean(r.WrittenBonus);
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus")->SetAsBoolean(r.WrittenBonus);
    params.CreateParam(ptBoolean, "ChBoxClientDetail1")->SetAsBoolean(r.ClientDetail);
    // Two pairs of discount range parameters receive the same bounds.
    params.CreateParam(ptFloat, "numedtDscntRangeB12")->SetValue(r.DiscountFrom);
    params.CreateParam(ptFloat, "numedtDscntRangeE12")->SetValue(r.DiscountTo);
    params.CreateParam(ptFloat, "numedtDscntRange1")->SetValue(r.DiscountFrom);
    params.CreateParam(ptFloat, "numedtDscntRange2")->SetValue(r.DiscountTo);
    params.CreateParam(ptInteger, "RG_CrdOrderBy_Rep3")->SetAsInteger(r.Order);
    params.CreateParam(ptBoolean, "chbDetailServices")->SetAsBoolean(r.ServiceDetail);
    params.CreateParam(ptString, "CmBoxTypeCard")->SetAsString(r.CardKind);

    // The report of the entry with the flags the window sets on it (FormReport_EXL).
    TEXLBaseTXComReport_Ruv* report = nullptr;
    TEXLReestrCard* reestr = nullptr;
    // The title is the entry's caption with the translated client-cards text in parentheses. Entry
    // 7 may replace it below.
    std::string title = std::string(FindEntry(r.Entry)->Caption) + " (" + TranslateAplText(rstr_ClientCards) + ")";
    switch (r.Entry) {
        case 0: {
            auto* trn = vcl::Create<TEXLRuvCrd_Trn>(nullptr, session, schema);
            trn->UseIBSTrn = r.Goods;
            report = trn;
            break;
        }
        case 1:
            // Entry 1 makes the totals report with --totals-only and the detailed one otherwise.
            // Both take the holders flag.
            if (r.TotalsOnly) {
                auto* totals = vcl::Create<TEXLRuvCrdOth_TrnResult>(nullptr, session, schema);
                totals->ShowHolders = r.Holders;
                report = totals;
            } else {
                auto* notFlat = vcl::Create<TEXLRuvCrd_TrnNotFlat>(nullptr, session, schema);
                notFlat->ShowHolders = r.Holders;
                notFlat->ShowPOSAddress = r.PosAddress;
                report = notFlat;
            }
            break;
        case 2: {
            auto* services = vcl::Create<TEXLRuvCrd_TurnOver_Services>(nullptr, session, schema);
            services->ShowTotalOfService = r.ServiceTotals;
            services->UseIBSTrn = r.Goods;
            report = services;
            break;
        }
        case 3:
            // Entry 3 makes the per-point-and-service report with --service-detail.
            if (r.ServiceDetail)
                report = vcl::Create<TEXLRuvCrd_TurnOver_POS_Services>(nullptr, session, schema);
            else
                report = vcl::Create<TEXLRuvCrd_TurnOver_POS>(nullptr, session, schema);
            break;
        case 4: report = vcl::Create<TEXLRuvCrd_CurrentBonus>(nullptr, session, schema); break;
        case 5: report = vcl::Create<TEXLRuvCrd_DiscountPercent>(nullptr, session, schema); break;
        case 6: report = vcl::Create<TEXLRuvCrd_TrnOfLevelDiscount>(nullptr, session, schema); break;
        case 7: {
            // The register is also kept as reestr, because its rows are counted from its own
            // cursor.
            report = reestr = vcl::Create<TEXLReestrCard>(nullptr, session, schema);
            reestr->ShowINN = r.Inn;
            reestr->ShowFax = r.Fax;
            // Titled with the kind, as the window titles it with its list's caption.
            for (const TCorrespondence_Str_Name& k : ReestrCardTypes())
                if (k.Value == r.CardKind) title = std::string(FindEntry(7)->Caption) + " (" + k.Name + ")";
            break;
        }
        case 8: report = vcl::Create<TEXLWrittenOfBonus>(nullptr, session, schema); break;
        case 9: report = vcl::Create<TdmEXLRuvCrd_MonthTurnoverSRV>(nullptr, session, schema); break;
        case 10: report = vcl::Create<TdmEXLRuvCrd_CardGroupHistory>(nullptr, session, schema); break;
        case 11: {
            auto* unserved = vcl::Create<TdmexlUnservedCards>(nullptr, session, schema);
            unserved->ShowFax = r.Fax;
            report = unserved;
            break;
        }
        case 13: report = vcl::Create<TEXLRuvCrd_TurnOilGoods>(nullptr, session, schema); break;
        // Entry 12 is the only accepted entry without a case, so it gets this report.
        default: report = vcl::Create<TEXLRuvCrd_TrnFlat>(nullptr, session, schema); break;
    }
    // From here on the report lives as long as its interface does.
    rtl::IPtr<IEXLReportDM> made(report);
    // The report reads the parameter set by address, and params outlives its use within this
    // function.
    report->Params = &params;
    made->SetTitle(title);
    made->SetPeriod(r.From, r.To);
    report->UseCurrentRecord = false;
    made->Execute();
    // The register lays out its cursor itself; the others their data set.
    const int rows = reestr ? reestr->ospGET_CARDS_LIST->RecordCount()
                            : dynamic_cast<TEXLBaseRuvRep_OthersCards*>(report)->DS->RecordCount();
    // SaveToFile answers false when there was no data. That still ends with exit code 0, and the
    // summary says nothing was saved.
    const bool saved = made->SaveToFile(r.Out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n", made->GetTitle().c_str());
    // Entries with a period print their dates. The others print "as they stand" with the card and
    // row counts.
    if (FindEntry(r.Entry)->Period)
        std::printf("  period %s - %s, cards %zu, rows %d\n", rtl::FormatDateTime("dd.mm.yyyy", r.From).c_str(),
                    rtl::FormatDateTime("dd.mm.yyyy", r.To).c_str(), cards.size(), rows);
    else
        std::printf("  as they stand, cards %zu, rows %d\n", cards.size(), rows);
    if (saved) {
        std::printf("  saved %s (%s) in %.1f s\n", made->GetSavedFileName().c_str(),
                    SizeText(std::filesystem::file_size(made->GetSavedFileName(), ec)).c_str(), seconds);
    } else {
        std::printf("  no data: nothing saved (%.1f s)\n", seconds);
    }
    return 0;
}

}  // namespace

int ReportCommand(int argc, char** argv) {
    TReportRequest request;
    bool help = false;
    const std::string error = Parse(argc, argv, request, help);
    // When EndAfterParse answers a code, the command returns it at once and nothing runs.
    if (const auto end = EndAfterParse("report", error, help, Usage)) return *end;
    TReportTerminal terminal;
    return WithUserInterface(terminal, [&] {
        try {
            return Run(request);
        } catch (const TBadValue& e) {
            std::fprintf(stderr, "console report: %s\n", e.what());
            return 2;
        } catch (const std::exception& e) {
            // A user break, or the gInterrupted flag, gives 130 and the cancel message.
            if (IsUserBreak(e) || gInterrupted) {
                std::fprintf(stderr, "console report: cancelled; nothing was written\n");
                return 130;
            }
            const std::string text = rtl::Trim(e.what());
            // An error the terminal already showed in a box is not printed again; only the fact
            // that the report was not made is printed.
            if (terminal.Shown(text)) std::fprintf(stderr, "console report: the report was not made\n");
            else std::fprintf(stderr, "console report: the report was not made: %s\n", text.c_str());
            // The format follows the name given: a sheet beyond .xls wants another name.
            if (text.find("an .xls file holds at most") != std::string::npos)
                std::fprintf(stderr,
                             "console report: give --out a name ending in .xlsx or .xlsm for a report that large\n");
            return 1;
        }
    });
}
