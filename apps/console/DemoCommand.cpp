/*
 * Runs console demo. It parses --db and --format, makes the demo database when it is absent, and
 * picks the cards by query. Then it runs the card report window three times with those cards: the
 * March reports into Reports, the other variants of entries 1 and 3 into a subfolder, and entry 9
 * over the whole year. It stops at the first nonzero exit code. The folders the runs would leave
 * empty are watched through TFolderLitter and swept at the end, and --format reaches the runs only
 * through the process environment.
 */
#include "DemoCommand.h"

#include "RunCommand.h"
#include "RunUI.h"

#include "ora/Engine.h"
#include "ora/Translator.h"
#include "res/Ucomlanguages.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "server/DemoData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The reports the window makes so far, with the options that show them at their fullest:
// a first run with the servicings, the turnover by services and by points and services,
// oil and goods, the bonuses and discounts, the card register, the group history and the
// unserved cards; a second, into a folder of its own, with the variants of entries 1 and 3
// that the first did not make (the card totals alone, the service points alone); a third
// with the monthly turnover over the whole year.
const char* const kReports[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "10", "11", "12", "13"};
const char* const kVariants[] = {"1", "3"};
const char* const kYearReports[] = {"9"};
// Feeds both the usage text and the LIMIT of the sample query, so the two always agree.
constexpr int kSampleCards = 5;
// Cards whose discount level changed during the year, beside the sample.
constexpr int kChangingCards = 2;

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console demo [--format xls|xlsx|xlsm] [--lang ru|en]\n"
                 "\n"
                 "Shows the card report service at work in one command: makes the demo database\n"
                 "demo.db beside this program when it is missing (2000 cards, 100000 servicings over\n"
                 "2025), opens the card report window on it, ticks a sample of %d cards served in March\n"
                 "2025, %d whose discount level changed during the year and the cards of a fleet (cards\n"
                 "of every state, some not served in March), and saves every report of the window (entries\n"
                 "0 to 8 and 10 to 13) for March 2025 into the folder Reports of the current folder, the\n"
                 "monthly turnover by services (entry 9) for the whole of 2025 beside them, and the other\n"
                 "variants of entries 1 (card totals alone) and 3 (service points alone) into\n"
                 "Reports/Итоги, printing where the files are.\n"
                 "The same can be done step by step with console demo-db and console run.\n"
                 "\n"
                 "Options:\n"
                 "  --db FILE|URI    another database: a file, or a postgresql:// server (loaded\n"
                 "                   with the demo data when it holds no processing database)\n"
                 "  --format FORMAT  the workbooks' format: xls, xlsx or xlsm (default: the setting\n"
                 "                   Export_Type of Settings.ini beside this program, .xls unless set)\n"
                 "  --lang ru|en     the language of the window, the reports and the messages\n"
                 "  -h, --help       show this help\n",
                 kSampleCards, kChangingCards);
}

// The first cards, by number, with servicings in March 2025, the first whose discount
// level changed during the year (the discount reports have something to tell of them), and
// the cards of the first fleet (every state, months without servicings, moves between
// subgroups).
std::vector<std::string> SampleCards(const std::string& db) {
    // Two limited selections are joined by UNION, which drops duplicates, so a card found by both
    // appears once. The first takes cards with a servicing in the half-open range from 1 March to
    // 1 April, so all of 31 March counts. The second takes cards with more than one distinct
    // DISCOUNT_PERCENT among their servicings with IS_IBS = 0.
    auto connection = ora::OpenEngineConnection(db);
    auto st = connection->Prepare(ora::ServerSqlFor(
        *connection,
        "SELECT NAME FROM (SELECT c.NAME FROM CARD c WHERE EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = "
        "c.ID_CARD AND t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
            std::to_string(kSampleCards) +
            ") UNION SELECT NAME FROM (SELECT c.NAME FROM CARD c WHERE (SELECT count(DISTINCT t.DISCOUNT_PERCENT) FROM "
            "SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.IS_IBS = 0) > 1 ORDER BY c.NAME LIMIT " +
            std::to_string(kChangingCards) + ")"));
    // The bounds are bound as ?1 and ?2 through their numeric Value().
    st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
    st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
    std::vector<std::string> cards;
    while (st->Step()) cards.push_back(std::to_string(st->ColumnInt(0)));
    // The first statement is released before the second one is prepared on the same connection.
    st.reset();
    // The fleet is appended after the sample, in NAME order. It holds the cards above the literal
    // bound that share the smallest CLIENT_ID among such cards, plus the cards with no client up
    // to the second literal bound.
    auto fleet = connection->Prepare(
        "SELECT c.NAME FROM CARD c WHERE c.NAME > 7826030000000000 AND (c.CLIENT_ID = (SELECT min(CLIENT_ID) FROM "
        "CARD WHERE NAME > 7826030000000000) OR (c.CLIENT_ID IS NULL AND c.NAME <= 7826030000000007)) ORDER BY c.NAME");
    while (fleet->Step()) cards.push_back(std::to_string(fleet->ColumnInt(0)));
    return cards;
}

// Whether the database is there: a file, or a server holding a processing database.
bool DatabaseExists(const std::string& db) {
    // For a server, a connection is opened and the presence of ORA$SCHEMAS decides; a failure to
    // connect raises and ends the command with 1 through DemoCommand's catch.
    if (!ora::IsServerAddress(db)) return rtl::FileExists(db);
    return ora::OpenEngineConnection(db)->TableExists("ORA$SCHEMAS");
}

}  // namespace

int DemoCommand(int argc, char** argv) {
    TRunRequest request;
    std::string format;
    // --db and --format take the next argument only when there is one; otherwise they fall to the
    // unexpected-argument message and 2. -h returns 0 at once, even after other arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        if (a == "--db" && i + 1 < argc) {
            request.Db = argv[++i];
            continue;
        }
        if (a == "--format" && i + 1 < argc) {
            // Trimmed and lowercased before the check, so " XLSX " is taken as xlsx; the error
            // message echoes the argument as given.
            format = rtl::LowerCase(rtl::Trim(argv[++i]));
            if (format != "xls" && format != "xlsx" && format != "xlsm") {
                std::fprintf(stderr, "console demo: --format \"%s\" is not xls, xlsx or xlsm\n", argv[i]);
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "console demo: unexpected argument \"%s\" (console demo --help)\n", a.c_str());
        return 2;
    }
    try {
        // Any exception while making the database or choosing cards is printed and answered with
        // 1.
        if (!DatabaseExists(request.Db)) {
            std::printf("Making the demo database %s ...\n", request.Db.c_str());
            std::fflush(stdout);
            const server::TDemoSummary made = server::MakeDemoDatabase(request.Db, server::TDemoOptions{});
            std::printf("  cards %d, servicings %lld\n", made.Cards, made.Servicings);
        }
        request.Cards = SampleCards(request.Db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console demo: %s\n", e.what());
        return 1;
    }
    if (request.Cards.empty()) {
        std::fprintf(stderr, "console demo: %s has no card served in March 2025\n", request.Db.c_str());
        return 1;
    }
    // The error of create_directories is ignored; whether a folder stands there afterwards
    // decides.
    const std::string folder = (std::filesystem::current_path() / "Reports").string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "console demo: the folder \"%s\" cannot be made\n", folder.c_str());
        return 1;
    }
    request.Reports.assign(std::begin(kReports), std::end(kReports));
    request.Options = {{"ChBoxTurnOverTotal", "0"},      {"chbShowHolders", "1"},  {"ChBoxSumAmount0", "1"},
                       {"chkShowTotalOfService", "1"},   {"ChBoxBNSDetail1", "1"}, {"ChBoxSRVDetail1", "1"},
                       {"RG_CrdOrderBy_Rep3", "1"},      {"chkShowINN", "1"},      {"chbCardRegisterShowFAX", "1"},
                       {"chbNotServedCardsShowFax", "1"}};
    // Both ends are set and marked present, so the period counts as given, as whole days 1 to 31
    // March.
    request.Period.From = rtl::EncodeDate(2025, 3, 1);
    request.Period.To = rtl::EncodeDate(2025, 3, 31);
    request.Period.HaveFrom = request.Period.HaveTo = true;
    request.Output = "save";
    // The folder is passed with a trailing slash.
    request.Folder = folder + "/";
    std::printf("%s %s: %zu %s\n",
                CaseMessageTxt("Окно отчётов по картам открывается на", "Opening the card report window on").c_str(),
                request.Db.c_str(), request.Cards.size(),
                CaseMessageTxt("карт, отчёты 0-8 и 10-13, март 2025; 9 за 2025 год",
                               "cards, entries 0-8 and 10-13, March 2025; 9 over 2025")
                    .c_str());
    std::fflush(stdout);
    // The format holds for this process alone.
    if (!format.empty()) ::setenv("CR_REPORT_FORMAT", format.c_str(), 1);
    // Copied after every shared field is set, so variants and year keep Db, Cards, Output and the
    // period flags. Variants keeps March, and year replaces only the dates with the whole of 2025.
    TRunRequest variants = request;
    variants.Reports.assign(std::begin(kVariants), std::end(kVariants));
    variants.Options = {{"ChBoxTurnOverTotal", "1"},
                        {"chbShowHolders", "1"},
                        {"ChBoxSumAmount0", "1"},
                        {"ChBoxBNSDetail1", "1"},
                        {"ChBoxSRVDetail1", "0"}};
    // The subfolder's name follows the language, Итоги or Totals.
    variants.Folder = folder + "/" + CaseMessageTxt("Итоги", "Totals") + "/";
    TRunRequest year = request;
    year.Reports.assign(std::begin(kYearReports), std::end(kYearReports));
    year.Options = {{"chbDetailServices", "1"}};
    year.Period.From = rtl::EncodeDate(2025, 1, 1);
    year.Period.To = rtl::EncodeDate(2025, 12, 31);
    // The run folders are watched before the variants folder is made, so that folder counts as new
    // and goes at Sweep if it stays empty.
    TFolderLitter litter;
    WatchRunFolders(request, litter);
    WatchRunFolders(variants, litter);
    std::filesystem::create_directories(variants.Folder, ec);
    TRunUI ui(0);
    // Each run gets its own WithUserInterface, so the interface and the Ctrl+C handler are
    // restored between runs. A run starts only when the run before it answered 0.
    int code = WithUserInterface(ui, [&] { return RunCardWindow(request, ui); });
    if (code == 0) code = WithUserInterface(ui, [&] { return RunCardWindow(variants, ui); });
    if (code == 0) code = WithUserInterface(ui, [&] { return RunCardWindow(year, ui); });
    // Swept whatever the runs answered.
    litter.Sweep();
    std::printf("%s: %s %s\n",
                code == 0 ? CaseMessageTxt("Готово", "Done").c_str()
                          : CaseMessageTxt("Завершено с ошибками", "Finished with problems").c_str(),
                CaseMessageTxt("отчёты в папке", "the reports are in").c_str(), folder.c_str());
    return code;
}
