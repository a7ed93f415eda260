#include "ReportCommand.h"

#include "CommandSupport.h"

#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"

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
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- what was asked

struct TReportRequest {
    std::string Db, Out, User = "RUV";
    int Entry = -1;
    bool AllCards = false;
    std::vector<long long> Cards;
    rtl::TDateTime From, To;
    bool HaveFrom = false, HaveTo = false;
    bool SumAmount = false, WrittenBonus = false, Goods = false, ClientDetail = false, Holders = false, PosAddress = false,
         TotalsOnly = false;
    std::string PosKind = "ALL_EM";
    double DiscountFrom = 0, DiscountTo = 100;
    bool AllSchemes = true;
    std::vector<long long> Schemes;
};

// The report list entries this command runs, with their captions in the window's list.
struct TEntry {
    int Number;
    const char* Caption;
};
constexpr TEntry kEntries[] = {{0, "Отчет по обслуживаниям"}, {1, "Оборот по обслуживанию"}, {12, "Оборот по обслуживанию-2"}};

const TEntry* FindEntry(int number) {
    for (const TEntry& e : kEntries)
        if (e.Number == number) return &e;
    return nullptr;
}

// The ownership kinds of service points by the names an operator types.
struct TPosKind {
    const char* Option;
    const char* Param;
};
constexpr TPosKind kPosKinds[] = {{"all", "ALL_EM"},           {"own-emitent", "INT_EM"},    {"own-filial", "INT_FIL"},
                                  {"other-filials", "EXT_FIL"}, {"other-emitents", "EXT_EM"}, {"all-other", "ALL_EXT"}};

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console report --db FILE --entry N --cards all|NUMBER[,NUMBER…] --from DATE --to DATE\n"
                 "                      [options] --out FILE.xlsx|FILE.xls|FILE.xlsm\n"
                 "\n"
                 "Makes one report of the card report service over a processing database, without the\n"
                 "window, and saves it. A long run shows a progress bar; Ctrl+C cancels it and nothing is\n"
                 "written (an existing file stays as it was). Exit code 0 when the report was saved or\n"
                 "had no data, 1 when it failed, 2 for bad arguments, 130 when cancelled.\n"
                 "\n"
                 "Reports (--entry):\n"
                 "  0   Отчет по обслуживаниям     every servicing of the cards\n"
                 "  1   Оборот по обслуживанию     servicings grouped by card (and client), card totals\n"
                 "  12  Оборот по обслуживанию-2   servicings by discount range and bonus scheme,\n"
                 "                                 cards counted per scheme\n"
                 "\n"
                 "Required:\n"
                 "  --db FILE          the processing database (console demo-db makes one)\n"
                 "  --entry N          the report, as numbered above\n"
                 "  --cards LIST       \"all\", or card numbers separated by commas\n"
                 "  --from DATE        first day of the period: YYYY-MM-DD or DD.MM.YYYY (a time may follow)\n"
                 "  --to DATE          last day of the period (the whole day without a time)\n"
                 "  --out FILE         the workbook to write; its extension chooses the format\n"
                 "\n"
                 "Options:\n"
                 "  --user LOGIN             the operator the report names (default RUV)\n"
                 "  --pos KIND               service points: all (default), own-emitent, own-filial,\n"
                 "                           other-filials, other-emitents, all-other\n"
                 "  --sum-amount             a total of the quantities\n"
                 "  --written-bonus          written-off bonuses among the servicings (entries 0, 1)\n"
                 "  --goods                  the goods transactions too (entry 0)\n"
                 "  --client-detail          a group per client within each card (entry 1)\n"
                 "  --holders                the card's holder in its heading (entry 1)\n"
                 "  --pos-address            the service point's address column (entry 1)\n"
                 "  --discount FROM-TO       discount percent range, FROM below TO (entry 12; default 0-100)\n"
                 "  --schemes all|N[,N…]     bonus schemes (entry 12; default all)\n"
                 "  -h, --help               show this help\n");
}

// ---- parsing

// Parses the arguments; answers an error text ("" when they are sound).
std::string Parse(int argc, char** argv, TReportRequest& r, bool& help) {
    help = false;
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            help = true;
            return {};
        }
        if (!seen.insert(a).second) return "the option " + a + " is given twice";
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto needs = [&](const char* v) { return v ? std::string() : a + " needs a value"; };
        if (a == "--db" || a == "--out" || a == "--user" || a == "--entry" || a == "--cards" || a == "--from" || a == "--to" ||
            a == "--pos" || a == "--discount" || a == "--schemes") {
            const char* v = value();
            if (!v) return needs(v);
            const std::string text = v;
            if (a == "--db") r.Db = text;
            else if (a == "--out") r.Out = text;
            else if (a == "--user") r.User = text;
            else if (a == "--entry") {
                long long n = 0;
                if (!ParseWhole(text, n) || !FindEntry(static_cast<int>(n)))
                    return "--entry " + text + " is not a report this command makes (0, 1 or 12)";
                r.Entry = static_cast<int>(n);
            } else if (a == "--cards") {
                if (rtl::SameText(rtl::Trim(text), "all")) r.AllCards = true;
                else if (rtl::Trim(text).empty()) return "--cards names no card";
                else if (!ParseNumberList(text, r.Cards)) return "--cards \"" + text + "\" is neither \"all\" nor card numbers separated by commas";
            } else if (a == "--from" || a == "--to") {
                rtl::TDateTime when;
                bool hasTime = false;
                if (!ParseDate(text, when, hasTime)) return a + " \"" + text + "\" is not a date (YYYY-MM-DD or DD.MM.YYYY, a time may follow)";
                if (a == "--from") {
                    r.From = when;
                    r.HaveFrom = true;
                } else {
                    // A day without a time ends at its last millisecond, as the window's period does.
                    r.To = hasTime ? when : rtl::TDateTime(when.Value() + (86400000.0 - 1.0) / 86400000.0);
                    r.HaveTo = true;
                }
            } else if (a == "--pos") {
                const TPosKind* kind = nullptr;
                for (const TPosKind& k : kPosKinds)
                    if (rtl::SameText(text, k.Option) || rtl::SameText(text, k.Param)) kind = &k;
                if (!kind) return "--pos \"" + text + "\" is not a kind of service points (all, own-emitent, own-filial, other-filials, other-emitents, all-other)";
                r.PosKind = kind->Param;
            } else if (a == "--discount") {
                const std::size_t dash = text.find('-');
                char* e1 = nullptr;
                char* e2 = nullptr;
                const std::string lo = dash == std::string::npos ? "" : text.substr(0, dash), hi = dash == std::string::npos ? "" : text.substr(dash + 1);
                r.DiscountFrom = std::strtod(lo.c_str(), &e1);
                r.DiscountTo = std::strtod(hi.c_str(), &e2);
                if (lo.empty() || hi.empty() || *e1 || *e2 || r.DiscountFrom < 0 || r.DiscountTo > 100)
                    return "--discount \"" + text + "\" is not a range FROM-TO of percents between 0 and 100";
                if (!(r.DiscountFrom < r.DiscountTo)) return "--discount " + text + ": the range must begin below its end";
            } else if (a == "--schemes") {
                if (rtl::SameText(rtl::Trim(text), "all")) r.AllSchemes = true;
                else if (!ParseNumberList(text, r.Schemes)) return "--schemes \"" + text + "\" is neither \"all\" nor scheme numbers separated by commas";
                else r.AllSchemes = false;
            }
        } else if (a == "--sum-amount") r.SumAmount = true;
        else if (a == "--written-bonus") r.WrittenBonus = true;
        else if (a == "--goods") r.Goods = true;
        else if (a == "--client-detail") r.ClientDetail = true;
        else if (a == "--holders") r.Holders = true;
        else if (a == "--pos-address") r.PosAddress = true;
        else if (a == "--totals-only") r.TotalsOnly = true;
        else return "unknown argument \"" + a + "\"";
    }
    if (r.Db.empty()) return "--db FILE is missing";
    if (r.Entry < 0) return "--entry N is missing";
    if (!r.AllCards && r.Cards.empty()) return "--cards is missing";
    if (!r.HaveFrom || !r.HaveTo) return r.HaveFrom ? "--to DATE is missing" : "--from DATE is missing";
    if (r.To.Value() < r.From.Value())
        return "the period ends (" + rtl::FormatDateTime("dd.mm.yyyy", r.To) + ") before it begins (" + rtl::FormatDateTime("dd.mm.yyyy", r.From) + ")";
    if (r.Out.empty()) return "--out FILE is missing";
    const std::string ext = rtl::LowerCase(rtl::ExtractFileExt(r.Out));
    if (ext != ".xlsx" && ext != ".xls" && ext != ".xlsm") return "--out \"" + r.Out + "\": the file must end in .xlsx, .xls or .xlsm";
    if (r.TotalsOnly) return "the turnover totals of entry 1 (--totals-only) are not available in this version";
    return {};
}

// ---- the terminal, with Ctrl+C as the progress window's cancel button

// The console's terminal, remembering the texts of the boxes it showed (so an error
// already shown is not printed twice).
class TReportTerminal : public vcl::TUserInterface {
public:
    int MessageBox(const vcl::TMessageBoxInfo& box) override {
        shown_.insert(rtl::Trim(box.Text));
        return terminal_.MessageBox(box);
    }
    void Beep(vcl::UINT type) override { terminal_.Beep(type); }
    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text, int count) override {
        return std::make_unique<TCancelableProgress>(terminal_.OpenProgress(caption, text, count));
    }
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override { terminal_.ShowList(lines, caption); }
    bool Shown(const std::string& text) const { return shown_.count(rtl::Trim(text)) > 0; }

private:
    vcl::TTerminalUI terminal_;
    std::set<std::string> shown_;
};

// ---- the run

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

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
    ora::TOraStoredProc* clear = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.CLEAR_OF_DATATYPE");
    clear->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
    clear->ExecProc();
    ora::TOraStoredProc* ins = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
    s->RunInTransaction([&] {
        for (long long card : cards) {
            ins->ParamByName("PNAME").SetAsString(std::to_string(card));
            ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
            ins->ExecProc();
        }
    });
}

// The bonus schemes of entry 12 into their temporary list (every scheme when none is named).
void SendSchemes(vcl::TComponent* owner, ora::TOraSession* s, const std::string& schema, const TReportRequest& r) {
    TDBItemList list;
    if (!r.AllSchemes) {
        std::set<long long> known;
        auto* q = vcl::Create<ora::TOraQuery>(owner);
        q->SetSession(s);
        q->SetSQLText("SELECT RUV_TYPE, NAME FROM " + schema + ".BONUS_SCHEME");
        q->Open();
        std::map<long long, std::string> names;
        for (q->First(); !q->Eof(); q->Next()) names[q->FieldByName("RUV_TYPE")->GetAsInteger()] = q->FieldByName("NAME")->GetAsString();
        for (long long n : r.Schemes) {
            if (!names.count(n)) throw rtl::Exception("there is no bonus scheme " + std::to_string(n) + " in the database");
            list.Add(new TDBItem(names[n], static_cast<double>(n)));
        }
    }
    TOracleDBItem array(s, -1, list, schema);
    ora::TOraStoredProc* send = Proc(owner, s, schema + ".RUV_REPORT_TEMP_PACK.GET_SELECT_SHEM_LIST");
    send->ParamByName("PID_SHEM_LIST").SetAsObject(array.ArrayObject);
    send->ParamByName("ALL_RECORD").SetAsInteger(list.Count() == 0 ? 1 : 0);
    send->ExecProc();
}

std::string SizeText(std::uintmax_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return buf;
}

int Run(const TReportRequest& r) {
    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(r.Db, ec)) throw rtl::Exception("the database \"" + r.Db + "\" does not exist");
    const std::string folder = rtl::ExtractFileDir(rtl::ExpandFileName(r.Out));
    if (!std::filesystem::is_directory(folder, ec)) throw rtl::Exception("the output folder \"" + folder + "\" does not exist");
    if (::access(folder.c_str(), W_OK) != 0) throw rtl::Exception("the output folder \"" + folder + "\" cannot be written to");

    std::unique_ptr<vcl::TComponent, TFree> owner(vcl::Create<vcl::TComponent>(nullptr));
    auto* session = vcl::Create<ora::TOraSession>(owner.get());
    session->SetServer(r.Db);
    session->SetUsername(r.User);
    server::Attach(*session);
    session->Connect();
    const std::string schema = session->Schema();

    std::vector<long long> cards = KnownCards(owner.get(), session, schema);
    if (!r.AllCards) {
        const std::set<long long> known(cards.begin(), cards.end());
        std::string unknown;
        for (long long c : r.Cards)
            if (!known.count(c)) unknown += (unknown.empty() ? "" : ", ") + std::to_string(c);
        if (!unknown.empty()) throw rtl::Exception("no such card in the database: " + unknown);
        cards = r.Cards;
    }
    if (cards.empty()) throw rtl::Exception("the database has no cards");
    SendCards(owner.get(), session, schema, cards);
    if (r.Entry == 12) SendSchemes(owner.get(), session, schema, r);

    // The window's parameter set, and the states of the window's controls the reports read.
    TMyParams params;
    params.CreateParam(ptBoolean, "ISGroup")->SetAsBoolean(false);
    params.CreateParam(ptBoolean, "SRVDetail")->SetAsBoolean(false);
    params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(r.SumAmount);
    params.CreateParam(ptBoolean, "BNSDetail")->SetAsBoolean(false);
    rtl::IPtr<IParamDM> paramDM = GetIntParamDM(session, schema);
    const std::string posCode = paramDM->GetParamText(r.PosKind, "");
    if (posCode.empty()) throw rtl::Exception("the server's parameters have no code for the service points " + r.PosKind);
    params.CreateParam(ptString, "AllowPOSType")->SetAsString(posCode);
    params.CreateParam(ptInteger, "DSCNTRound")->SetAsInteger(1);
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus0")->SetAsBoolean(r.WrittenBonus);
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus")->SetAsBoolean(r.WrittenBonus);
    params.CreateParam(ptBoolean, "ChBoxClientDetail1")->SetAsBoolean(r.ClientDetail);
    params.CreateParam(ptFloat, "numedtDscntRangeB12")->SetValue(r.DiscountFrom);
    params.CreateParam(ptFloat, "numedtDscntRangeE12")->SetValue(r.DiscountTo);

    TEXLRuvCrd_Trn* trn = nullptr;
    TEXLRuvCrd_TrnNotFlat* notFlat = nullptr;
    TEXLBaseRuvRep_OthersCards* report = nullptr;
    switch (r.Entry) {
        case 0:
            report = trn = vcl::Create<TEXLRuvCrd_Trn>(nullptr, session, schema);
            trn->UseIBSTrn = r.Goods;
            break;
        case 1:
            report = notFlat = vcl::Create<TEXLRuvCrd_TrnNotFlat>(nullptr, session, schema);
            notFlat->ShowHolders = r.Holders;
            notFlat->ShowPOSAddress = r.PosAddress;
            break;
        default: report = vcl::Create<TEXLRuvCrd_TrnFlat>(nullptr, session, schema); break;
    }
    // From here on the report lives as long as its interface does.
    rtl::IPtr<IEXLReportDM> made(report);
    report->Params = &params;
    made->SetTitle(std::string(FindEntry(r.Entry)->Caption) + " (" + TranslateAplText(rstr_ClientCards) + ")");
    made->SetPeriod(r.From, r.To);
    report->UseCurrentRecord = false;
    made->Execute();
    const int rows = report->DS->RecordCount();
    const bool saved = made->SaveToFile(r.Out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n", made->GetTitle().c_str());
    std::printf("  period %s - %s, cards %zu, rows %d\n", rtl::FormatDateTime("dd.mm.yyyy", r.From).c_str(),
                rtl::FormatDateTime("dd.mm.yyyy", r.To).c_str(), cards.size(), rows);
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
    if (const auto end = EndAfterParse("report", error, help, Usage)) return *end;
    TReportTerminal terminal;
    vcl::TUserInterfaceScope installed(terminal);
    std::optional<TInterruptScope> interrupt(std::in_place);
    int code = 1;
    try {
        code = Run(request);
    } catch (const std::exception& e) {
        if (IsUserBreak(e) || gInterrupted) {
            std::fprintf(stderr, "console report: cancelled; nothing was written\n");
            code = 130;
        } else {
            const std::string text = rtl::Trim(e.what());
            if (terminal.Shown(text)) std::fprintf(stderr, "console report: the report was not made\n");
            else std::fprintf(stderr, "console report: the report was not made: %s\n", text.c_str());
            code = 1;
        }
    }
    interrupt.reset();
    return code;
}
