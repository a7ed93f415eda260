#include "DemoCommand.h"

#include "RunCommand.h"
#include "RunUI.h"

#include "ora/Engine.h"
#include "rtl/Files.h"
#include "server/DemoData.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The reports the window makes so far, with the options that show them at their fullest.
const char* const kReports[] = {"0", "1", "12"};
constexpr int kSampleCards = 5;

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console demo\n"
                 "\n"
                 "Shows the card report service at work in one command: makes the demo database\n"
                 "demo.db beside this program when it is missing (2000 cards, 100000 servicings over\n"
                 "2025), opens the card report window on it, ticks a sample of %d cards served in March\n"
                 "2025, and saves every report the window makes so far (entries 0, 1 and 12) for March\n"
                 "2025 into the folder Reports of the current folder, printing where the files are.\n"
                 "The same can be done step by step with console demo-db and console run.\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help  show this help\n",
                 kSampleCards);
}

// The first cards, by number, with servicings in March 2025.
std::vector<std::string> SampleCards(const std::string& db) {
    auto connection = ora::OpenSQLiteConnection(db);
    auto st = connection->Prepare(
        "SELECT c.NAME FROM CARD c WHERE EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND "
        "t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
        std::to_string(kSampleCards));
    st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
    st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
    std::vector<std::string> cards;
    while (st->Step()) cards.push_back(std::to_string(st->ColumnInt(0)));
    return cards;
}

}  // namespace

int DemoCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        std::fprintf(stderr, "console demo: unexpected argument \"%s\" (console demo --help)\n", a.c_str());
        return 2;
    }
    TRunRequest request;
    try {
        if (!rtl::FileExists(request.Db)) {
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
    const std::string folder = (std::filesystem::current_path() / "Reports").string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "console demo: the folder \"%s\" cannot be made\n", folder.c_str());
        return 1;
    }
    request.Reports.assign(std::begin(kReports), std::end(kReports));
    request.Options = {{"ChBoxTurnOverTotal", "0"}, {"chbShowHolders", "1"}, {"ChBoxSumAmount0", "1"}};
    request.Period.From = rtl::EncodeDate(2025, 3, 1);
    request.Period.To = rtl::EncodeDate(2025, 3, 31);
    request.Period.HaveFrom = request.Period.HaveTo = true;
    request.Output = "save";
    request.Folder = folder + "/";
    std::printf("Opening the card report window on %s: %zu cards, entries 0, 1 and 12, March 2025\n",
                request.Db.c_str(), request.Cards.size());
    std::fflush(stdout);
    TRunUI ui(0);
    int code = 1;
    {
        vcl::TUserInterfaceScope installed(ui);
        code = RunCardWindow(request, ui);
    }
    std::printf("%s: the reports are in %s\n", code == 0 ? "Done" : "Finished with problems", folder.c_str());
    return code;
}
