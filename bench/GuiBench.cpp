// The graphical face against the headless controls, in one run on one demo database:
//  - opening the card report window on N cards (50,000 by default) and ticking every card
//    with the tick-all button over the grid: on Qt's offscreen platform, clicked with a Qt
//    event and painted, against the same through the headless controls plus the painting
//    of one screen (the window grabbed once); the ratio is what the face costs;
//  - the first paint of a grid over 100,000 records against one over 1,000 (the view
//    reads only the records on screen, so the two take the same time), with what the view
//    keeps per record.
//   gui_bench [--cards=N] [--runs=R]
#include "PluginWindow.h"

#include "ora/OraQuery.h"
#include "qtui/QtUserInterface.h"
#include "db/ClientDataSet.h"
#include "db/DataSource.h"
#include "dbctrls/DBGrids.h"
#include "server/DemoData.h"
#include "vcl/ComCtrls.h"
#include "vcl/ScriptedUI.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Lets Qt handle what is pending (the idle work, the mirrored changes, repaints).
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Whether every card of the cards list is ticked.
bool AllTicked(vcl::TCustomForm* form) {
    auto* q = dynamic_cast<ora::TOraQuery*>(form->FindComponent("OraQuery1"));
    if (!q || !q->Active()) return false;
    q->First();
    const bool first = q->FieldByName("RCHECK")->GetAsString() == "+";
    q->Last();
    const bool last = q->FieldByName("RCHECK")->GetAsString() == "+";
    q->First();
    return first && last;
}

struct TWindowTimes {
    double Total = 0, Paint = 0;
};

// Opens the window, ticks every card with the tick-all button, and closes it again.
TWindowTimes OpenAndTickAll(const std::string& db, bool onScreen) {
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner(new vcl::TComponent(nullptr));
    TConsoleHost host;
    TWindowTimes t;
    const auto start = Clock::now();
    TConsoleMainForm* main = StartConsole(owner.get(), db, "", "4.0.1.0");
    std::string service;
    vcl::TCustomForm* form = OpenPluginWindow(host, service, "");
    form->Show();
    auto* button = dynamic_cast<vcl::TControl*>(form->FindComponent("tbCardsCheckAll"));
    if (onScreen) {
        auto& ui = dynamic_cast<qtui::TQtUserInterface&>(vcl::UI());
        // The window's first painting, as the window system asks for it: what one screen
        // of the window costs to draw.
        const auto paint = Clock::now();
        (void)ui.WidgetOf(form)->grab();
        t.Paint = Seconds(paint);
        Settle();
        QWidget* w = ui.WidgetOf(button);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        Settle();
    } else {
        button->UserClick();
    }
    t.Total = Seconds(start);
    if (!AllTicked(form)) std::fprintf(stderr, "gui_bench: not every card was ticked\n");
    EndConsole(main, host, form);
    if (onScreen) Settle();
    return t;
}

// The first paint of a grid over a client data set of `count` records: its form shown and
// grabbed. Answers the seconds, and the heap the view took.
double FirstPaint(int count, long long& heap) {
    auto* form = vcl::Create<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 900, 600);
    auto* cards = vcl::Create<db::TClientDataSet>(form);
    cards->FieldDefs().Add("RCHECK", db::TFieldType::ftString, 1);
    cards->FieldDefs().Add("NAME", db::TFieldType::ftString, 16);
    cards->FieldDefs().Add("CARRIER", db::TFieldType::ftString, 40);
    cards->FieldDefs().Add("BONUS", db::TFieldType::ftFloat);
    cards->CreateDataSet();
    cards->DisableControls();
    for (int i = 1; i <= count; ++i)
        cards->AppendRecord({rtl::Variant("-"), rtl::Variant(std::to_string(7826010000000000LL + i)),
                             rtl::Variant("Держатель " + std::to_string(i)), rtl::Variant(i * 0.25)});
    cards->First();
    cards->EnableControls();
    auto* source = vcl::Create<db::TDataSource>(form);
    source->SetDataSet(cards);
    auto* grid = vcl::Create<db::TDBGrid>(form);
    grid->SetParent(form);
    grid->SetAlign(vcl::TAlign::alClient);
    grid->SetDataSource(source);
    auto& ui = dynamic_cast<qtui::TQtUserInterface&>(vcl::UI());
    const long long before = static_cast<long long>(mallinfo2().uordblks);
    const auto start = Clock::now();
    form->Show();
    Settle();
    (void)ui.WidgetOf(form)->grab();
    const double t = Seconds(start);
    heap = static_cast<long long>(mallinfo2().uordblks) - before;
    rtl::TObject::Free(form);
    Settle();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int cards = 50000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cards=", 8) == 0) cards = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
        else {
            std::fprintf(stderr, "usage: gui_bench [--cards=N] [--runs=R]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qtui::PrepareApplication();

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gui_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "cards.db").string();
    server::TDemoOptions options;
    options.Cards = cards;
    options.Servicings = 20000;
    std::printf("demo database: %d cards ...\n", cards);
    std::fflush(stdout);
    server::MakeDemoDatabase(db, options);

    std::vector<double> headless, screen, paint;
    for (int r = 0; r < runs; ++r) {
        {
            vcl::TScriptedUI scripted;
            headless.push_back(OpenAndTickAll(db, false).Total);
        }
        {
            qtui::TQtUserInterface ui;
            vcl::TUserInterfaceScope installed(ui);
            const TWindowTimes t = OpenAndTickAll(db, true);
            screen.push_back(t.Total);
            paint.push_back(t.Paint);
        }
    }
    const double h = Median(headless), s = Median(screen), p = Median(paint);
    std::printf("open the card window on %d cards and tick them all (median of %d):\n", cards, runs);
    std::printf("  headless controls          %8.3f s\n", h);
    std::printf("  painting one screen        %8.3f s (the window's first painting)\n", p);
    std::printf("  on screen (Qt, offscreen)  %8.3f s\n", s);
    std::printf("  ratio on screen / (headless + one screen) = %.2f\n", s / (h + p));

    {
        qtui::TQtUserInterface ui;
        vcl::TUserInterfaceScope installed(ui);
        std::vector<double> small, large;
        long long smallHeap = 0, largeHeap = 0;
        for (int r = 0; r < runs; ++r) {
            small.push_back(FirstPaint(1000, smallHeap));
            large.push_back(FirstPaint(100000, largeHeap));
        }
        const double a = Median(small), b = Median(large);
        std::printf("first paint of a grid (median of %d):\n", runs);
        std::printf("  over 1,000 records         %8.3f s, view heap %lld bytes\n", a, smallHeap);
        std::printf("  over 100,000 records       %8.3f s, view heap %lld bytes\n", b, largeHeap);
        std::printf("  ratio 100,000 / 1,000 = %.2f; the view keeps %.1f bytes a record\n", b / a,
                    double(largeHeap - smallHeap) / 99000);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
