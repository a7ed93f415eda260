// The base windows over the demo database, driven as an operator would: keys, clicks and
// the form library's dialogs answered through the scripted user interface.
#include "FormReposit/uBaseForm.h"

#include "ComUnits/uComFormGFG.h"
#include "FormReposit/uRCheckingObject.h"
#include "ServerTestSupport.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "vcl/ComCtrls.h"
#include "vcl/WinApi.h"
#include "formlib/GridReport.h"
#include "res/Ucomcolors.h"
#include "rtl/Files.h"
#include "vcl/ScriptedUI.h"
#include "vcl/StdCtrls.h"
#include "xl/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>

// The program stands for the plug-in: the fast selection asks it for its service identity.
extern "C" __attribute__((visibility("default"))) char** GetServiceList() {
    // Both the string and the array are static, so the pointers handed out stay valid after the
    // call; the list ends with a null entry.
    static std::string id = "{AAAABBBB-0000-1111-2222-333344445555}";
    static char* list[] = {id.data(), nullptr};
    return list;
}

namespace {

// The RCHECK column starts every record as '-'; the window's construction takes it as the grid's
// check field. The query has no ORDER BY of its own, because the window appends the order macros.
constexpr const char* kCards = "SELECT '-' AS RCHECK, CRD.NAME, CRD.CLIENT_ID\nFROM &shema.v_ruv_card CRD\n";

// A data window with one grid over its main query.
class TTestWindow : public TBaseForm {
    RTL_DECLARE_CLASS(TTestWindow)
public:
    // Every test window is made without an owner, on the given session and schema; the access mode
    // is empty unless a test passes one.
    TTestWindow(const std::string& schema, ora::TOraSession* session, std::string sql, std::string order,
                const std::string& mode = "")
        : TBaseForm(nullptr, mode, session, schema), sql_(std::move(sql)), order_(std::move(order)) {}
    db::TDataSource* DS1 = nullptr;
    db::TDBGrid* Grid1 = nullptr;
    std::function<void(TTestWindow&)> OnCreateWork;

protected:
    // Runs during Construct; the base's components, the main query among them, are made first, and
    // the query is then set up and the grid bound to it.
    void CreateFormComponents() override {
        TBaseForm::CreateFormComponents();
        SetName("TestWindow");
        SetCaption("Карты");
        SetBounds(0, 0, 600, 400);
        // The SQL ends in two macros, so the full text reads "... ORDER BY NAME"; a sort only has
        // to change FIELD, which is where the sort test finds "NAME DESC".
        OraQuery1->SetSQLText(sql_ + "&ORDER &FIELD");
        OraQuery1->MacroByName("ORDER").SetValue("ORDER BY");
        OraQuery1->MacroByName("FIELD").SetValue(order_);
        DS1 = new db::TDataSource(this);
        DS1->SetName("DS1");
        DS1->SetDataSet(OraQuery1);
        Grid1 = new db::TDBGrid(this);
        Grid1->SetName("Grid1");
        Grid1->SetParent(this);
        Grid1->SetBounds(0, 0, 600, 300);
        Grid1->SetHint("Карты клиента");
        Grid1->SetTabStop(true);
        Grid1->SetDataSource(DS1);
        // OnCreateWork runs inside construction through this hook, which lets a test act on a
        // window that is still being made.
        OnCreate = vcl::TNotifyEvent(this, &TTestWindow::Created);
    }
    void Created(rtl::TObject*) {
        if (OnCreateWork) OnCreateWork(*this);
    }

private:
    std::string sql_, order_;
};
RTL_DEFINE_CLASS(TTestWindow, TBaseForm)

class BaseForms : public ::testing::Test {
protected:
    vcl::TScriptedUI ui;
    // Declared before session, so it already exists when the default initializer below makes the
    // session with it as owner.
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    ora::TOraSession* session = servertest::Session(owner.get());
    std::string gfg;

    void SetUp() override {
        // The process id in the name keeps concurrent runs apart. The file is removed before and
        // after each test, so no saved sort order passes from one test to the next.
        gfg = (std::filesystem::temp_directory_path() / ("gfg_" + std::to_string(::getpid()) + ".ini")).string();
        rtl::DeleteFile(gfg);
        SetComFormGFGFileName(gfg);
    }
    void TearDown() override { rtl::DeleteFile(gfg); }

    // Any window class of the tests, made with its arguments, set up before its
    // construction runs, and constructed.
    template <class T, class... A>
    std::unique_ptr<T, rtl::TObjectFree> Make(std::function<void(T&)> setup, A&&... args) {
        T* w = new T(std::forward<A>(args)...);
        if (setup) setup(*w);
        try {
            static_cast<vcl::TComponent*>(w)->Construct();
        } catch (...) {
            rtl::TObject::Free(w);
            throw;
        }
        return std::unique_ptr<T, rtl::TObjectFree>(w);
    }

    using TWindowPtr = std::unique_ptr<TTestWindow, rtl::TObjectFree>;
    // Like Make, but it sets the create-time work instead of taking a setup. It stops after
    // Construct; AfterConstruction is left to the caller.
    TWindowPtr Window(const std::string& sql = kCards, const std::string& order = "NAME",
                      std::function<void(TTestWindow&)> work = {}) {
        TTestWindow* w = new TTestWindow("RUV", session, sql, order);
        w->OnCreateWork = std::move(work);
        try {
            static_cast<vcl::TComponent*>(w)->Construct();
        } catch (...) {
            rtl::TObject::Free(w);
            throw;
        }
        return TWindowPtr(w);
    }
    // The window shown with its query open and the grid focused.
    TWindowPtr Shown(const std::string& sql = kCards, const std::string& order = "NAME") {
        TWindowPtr w = Window(sql, order);
        w->AfterConstruction();
        w->OraQuery1->Open();
        w->Show();
        w->Grid1->SetFocus();
        return w;
    }
};

TEST_F(BaseForms, ConstructionBindsTheWindowAndGivesItsGridTheCommonBehaviour) {
    TWindowPtr w = Shown();
    EXPECT_EQ(w->Shema, "RUV");
    EXPECT_EQ(w->OraQuery1->Session(), session);
    EXPECT_TRUE(w->Bound);
    EXPECT_TRUE(w->CanClose);
    ASSERT_EQ(w->GridIntList->Count(), 1);
    EXPECT_EQ(w->GridIntList->GetItem(0)->GetCheckFieldName(), "RCHECK");
    // Editing and tabbing are switched off on the grid, and the selection always shows.
    EXPECT_EQ(w->Grid1->Options() & (db::dgEditing | db::dgTabs), 0);
    EXPECT_NE(w->Grid1->Options() & db::dgAlwaysShowSelection, 0);
    EXPECT_EQ(w->GridSettingsList.size(), 1u) << "a filter indicator for the grid's query";
    w->SetFieldTags(w->OraQuery1);
    EXPECT_EQ(w->OraQuery1->FieldByName("NAME")->Tag(), 0xFF);
    EXPECT_EQ(w->OraQuery1->FieldByName("RCHECK")->Tag(), 0xFC);
}

TEST_F(BaseForms, TheSchemaArgumentIsTrimmedAndAnEmptyOneIsTheSessionsUser) {
    // Emptiness is checked before trimming: "" becomes the session's user "RUV", while three
    // blanks are trimmed to an empty schema and stay empty.
    const std::pair<std::string, std::string> cases[] = {{"  RUV ", "RUV"}, {"   ", ""}, {"", "RUV"}};
    for (const auto& [given, expected] : cases) {
        // The window is not constructed, so the schema is settled by the C++ constructor alone.
        std::unique_ptr<TTestWindow, rtl::TObjectFree> w(new TTestWindow(given, session, kCards, "NAME"));
        EXPECT_EQ(w->Shema, expected) << "\"" << given << "\"";
    }
}

TEST_F(BaseForms, SpaceTicksTheRecordAndDeletingIsRefusedSilently) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    const int count = q->RecordCount();
    ASSERT_GT(count, 2);
    // Space toggles the tick: '-' becomes '+' and back again.
    w->Grid1->UserKey(vcl::VK_SPACE, 0, ' ');
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    w->Grid1->UserKey(vcl::VK_SPACE, 0, ' ');
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "-");
    // Ctrl+Delete is tried first; a direct Delete then aborts with EAbort, shows no box and leaves
    // the record count as it was.
    w->Grid1->UserKey(vcl::VK_DELETE, vcl::ssCtrl);
    EXPECT_THROW(q->Delete(), rtl::EAbort);
    EXPECT_EQ(q->RecordCount(), count);
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(BaseForms, AGridWithoutRecordsDrawsGreyedCheckBoxesAndTheNoRecordBackground) {
    // "WHERE 1 = 0" gives an open query with no records.
    TWindowPtr w = Shown(std::string(kCards) + "WHERE 1 = 0\n");
    ASSERT_TRUE(w->OraQuery1->IsEmpty());
    // The grid draws its one empty row through the window's cell drawing.
    IDBGrid* gi = w->GridIntList->GetItem(0);
    vcl::TCanvas* canvas = w->Grid1->Canvas();
    // Cleared so that only the drawing done by the two calls below is inspected.
    canvas->Clear();
    for (const char* name : {"RCHECK", "NAME"})
        EXPECT_TRUE(gi->GetOnDrawCell()(w->Grid1, canvas, 0, vcl::TRect{0, 0, 40, 17}, w->OraQuery1->FieldByName(name)));
    bool greyedBox = false, noRecord = false;
    for (const vcl::TCanvasOp& op : canvas->Ops()) {
        if (op.Kind == vcl::TCanvasOp::CheckBox) greyedBox = greyedBox || op.Inactive;
        if (op.Kind == vcl::TCanvasOp::FillRect && op.BrushColor == clNotRecord) noRecord = true;
    }
    EXPECT_TRUE(greyedBox);
    EXPECT_TRUE(noRecord);
    // Ticking on an empty query leaves it browsing, not in edit.
    w->SetRCheck(w->OraQuery1);
    EXPECT_EQ(w->OraQuery1->State(), db::TDataSetState::dsBrowse);
}

TEST_F(BaseForms, FindWithNoGridFocusedAsksToSelectTheTable) {
    TWindowPtr w = Shown();
    // With no active control there is no grid to search, so find answers with a message box.
    w->SetActiveControl(nullptr);
    w->pFind->Execute();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, "Выберите таблицу");
}

TEST_F(BaseForms, ClosingWhileTheWindowIsBeingMadeIsRefusedWithTheBusyText) {
    // Close is called from inside construction; it is refused with a box, and the window is still
    // made.
    TWindowPtr w = Window(kCards, "NAME", [](TTestWindow& self) { self.Close(); });
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, "TBaseForm.Create: Приложение занято");
    EXPECT_EQ(ui.LastBox().Caption, "Закрытие окна");
}

TEST_F(BaseForms, TheOperatorsSortOrderIsKeptForTheSameQueryOnly) {
    std::string ident;
    {
        TWindowPtr w = Shown();
        // The identity is taken before sorting; the saved order is filed under the schema and this
        // identity.
        ident = TBaseForm::GetQueryIdent(w->OraQuery1);
        // The operator sorts the grid by the name, descending, in the library's dialog.
        ui.QueueModal([](vcl::TCustomForm& dlg) {
            static_cast<vcl::TComboBox*>(dlg.FindComponent("cbField1"))->UserSelect(1);
            static_cast<vcl::TCheckBox*>(dlg.FindComponent("chDesc1"))->UserClick();
            static_cast<vcl::TButton*>(dlg.FindComponent("btnOk"))->UserClick();
        });
        w->pSort->Execute();
        EXPECT_EQ(w->OraQuery1->MacroByName("FIELD").Value(), "NAME DESC");
        std::vector<std::string> names;
        for (w->OraQuery1->First(); !w->OraQuery1->Eof(); w->OraQuery1->Next())
            names.push_back(w->OraQuery1->FieldByName("NAME")->GetAsString());
        EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
        // Closing the window is what stores the order read back below.
        w->Close();
    }
    std::string saved;
    ASSERT_TRUE(ReadOrder("RUV", ident, saved));
    EXPECT_EQ(saved, "NAME DESC");
    {
        // The same SQL gives the same identity, so a new window starts with the saved order.
        TWindowPtr again = Window();
        EXPECT_EQ(again->OraQuery1->MacroByName("FIELD").Value(), "NAME DESC");
    }
    {
        // Other SQL gives another identity and keeps the default order.
        TWindowPtr changed = Window(std::string(kCards) + "WHERE CRD.CLIENT_ID > 0\n");
        EXPECT_NE(TBaseForm::GetQueryIdent(changed->OraQuery1), ident);
        EXPECT_EQ(changed->OraQuery1->MacroByName("FIELD").Value(), "NAME");
    }
    // An order naming a field the query lacks is refused and forgotten.
    WriteOrder("RUV", ident, "NO_SUCH_FIELD DESC");
    // Cleared so that only the box of the refused order is counted.
    ui.Clear();
    TWindowPtr refused = Window();
    // The window falls back to its own order, shows one box with the fixed prefix, and drops the
    // stored order.
    EXPECT_EQ(refused->OraQuery1->MacroByName("FIELD").Value(), "NAME");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text.rfind("TBaseForm.NotFindFieldForOrder: ", 0), 0u) << ui.LastBox().Text;
    EXPECT_FALSE(ReadOrder("RUV", ident, saved));
}

TEST_F(BaseForms, FindAndFilterThroughTheLibraryDialogs) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    // The last record's name is searched from the first, so finding it means a real move.
    q->Last();
    const std::string wanted = q->FieldByName("NAME")->GetAsString();
    const int client = q->FieldByName("CLIENT_ID")->GetAsInteger();
    q->First();
    ui.QueueModal([&](vcl::TCustomForm& dlg) {
        static_cast<vcl::TComboBox*>(dlg.FindComponent("cbField"))->UserSelect(1);
        static_cast<vcl::TEdit*>(dlg.FindComponent("edText"))->UserType(wanted);
        static_cast<vcl::TButton*>(dlg.FindComponent("btnOk"))->UserClick();
    });
    w->pFind->Execute();
    EXPECT_EQ(q->FieldByName("NAME")->GetAsString(), wanted);

    // A server-side filter on the main query shows the grid's filter indicator.
    ui.QueueModal([&](vcl::TCustomForm& dlg) {
        static_cast<vcl::TComboBox*>(dlg.FindComponent("cbField"))->UserSelect(2);
        static_cast<vcl::TEdit*>(dlg.FindComponent("edValue"))->UserType(std::to_string(client));
        static_cast<vcl::TButton*>(dlg.FindComponent("btnOk"))->UserClick();
    });
    // The filter is applied on the server: FilterSQL holds "CLIENT_ID = " and the number, and
    // every remaining record has that client.
    w->pFilter->Execute();
    EXPECT_TRUE(w->MainFilterState);
    EXPECT_EQ(q->FilterSQL(), "CLIENT_ID = " + std::to_string(client));
    ASSERT_TRUE(q->Active());
    for (q->First(); !q->Eof(); q->Next()) EXPECT_EQ(q->FieldByName("CLIENT_ID")->GetAsInteger(), client);
    // The indicator is a speed button placed on the grid itself.
    vcl::TSpeedButton* indicator = w->GridSettingsList[0]->Button();
    EXPECT_TRUE(indicator->Visible());
    EXPECT_EQ(indicator->Parent(), w->Grid1);
    // A value that is no number is refused by name.
    ui.QueueModal([&](vcl::TCustomForm& dlg) {
        static_cast<vcl::TComboBox*>(dlg.FindComponent("cbField"))->UserSelect(2);
        static_cast<vcl::TEdit*>(dlg.FindComponent("edValue"))->UserType("1; DROP");
        static_cast<vcl::TButton*>(dlg.FindComponent("btnOk"))->UserClick();
    });
    // try and catch rather than EXPECT_THROW, so the class name and the message can be checked.
    try {
        w->pFilter->Execute();
        ADD_FAILURE() << "a bad value must be refused";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        // The refused value appears in quotes in the message.
        EXPECT_NE(std::string(e.what()).find("\"1; DROP\""), std::string::npos) << e.what();
    }
    // btnClear removes the filter: the filter text is empty, the state is false and the indicator
    // is hidden.
    ui.QueueModal([](vcl::TCustomForm& dlg) { static_cast<vcl::TButton*>(dlg.FindComponent("btnClear"))->UserClick(); });
    w->pFilter->Execute();
    EXPECT_FALSE(w->MainFilterState);
    EXPECT_EQ(q->FilterSQL(), "");
    EXPECT_FALSE(indicator->Visible());
}

TEST_F(BaseForms, MassTickingThroughTheLibraryTicksInvertsAndKeepsThePlace) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    // Starts on the second record to show that the place is kept.
    q->Next();
    const std::string here = q->FieldByName("NAME")->GetAsString();
    w->CheckAllInGrid(w->Grid1);
    EXPECT_EQ(q->FieldByName("NAME")->GetAsString(), here);
    int ticked = 0;
    // The comparison adds 1 for each ticked record.
    for (q->First(); !q->Eof(); q->Next()) ticked += q->FieldByName("RCHECK")->GetAsString() == "+";
    EXPECT_EQ(ticked, q->RecordCount());
    w->InvertCheckInGrid(w->Grid1);
    for (q->First(); !q->Eof(); q->Next()) EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "-");
    // The window is unlocked again once the mass work ends.
    EXPECT_FALSE(w->Locked);
}

TEST_F(BaseForms, PrintingTheGridBuildsAWorkbookAndHandsItToThePrintCommand) {
    TWindowPtr w = Shown();
    std::vector<std::vector<std::string>> commands;
    bool existed = false;
    // Stands in for the print command: it notes the command line, checks whether its last
    // argument, the workbook file, exists at that moment, and reports 0. It is reset afterwards so
    // later tests get the default runner.
    xl::TSpreadsheetShell::Instance().SetRunner([&](const std::vector<std::string>& argv, bool) {
        commands.push_back(argv);
        existed = rtl::FileExists(argv.back());
        return 0;
    });
    w->pReport->Execute();
    xl::TSpreadsheetShell::Instance().SetRunner({});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(existed);
    // The workbook exists while printing and is removed after.
    EXPECT_FALSE(rtl::FileExists(commands[0].back())) << "the printed file is removed";

    // Builds the same report directly to check its layout: the title in row 1, the grid's caption
    // in row 2, headers in row 3 with NAME in column 2, then one row per record, so the last row
    // is 3 plus the count.
    auto book = formlib::BuildGridReport(w->OraQuery1, nullptr, "Карты клиента", "", "Карты");
    xl::TSheet* sheet = book->Sheets(0);
    EXPECT_EQ(sheet->Text(1, 1), "Карты");
    EXPECT_EQ(sheet->Text(2, 1), "Карты клиента");
    EXPECT_EQ(sheet->Text(3, 2), "NAME");
    EXPECT_EQ(sheet->LastRow(), 3 + w->OraQuery1->RecordCount());
}

// A window with two functions the access mode switches: the reports and the mail.
class TAccessWindow : public TTestWindow {
    RTL_DECLARE_CLASS(TAccessWindow)
public:
    using TTestWindow::TTestWindow;
    bool MailMissing = false;
    std::vector<std::string> Calls;

protected:
    // One procedure per function, in mode order: reports first, then mail. MailMissing leaves the
    // second slot with an empty procedure.
    void RegisterAccessFuncs() override {
        AccessList->Add(TAccessList::TAccessProc(this, &TAccessWindow::Reports));
        AccessList->Add(MailMissing ? TAccessList::TAccessProc()
                                    : TAccessList::TAccessProc(this, &TAccessWindow::Mail));
    }

private:
    void Reports(bool on) { Calls.push_back(std::string("reports ") + (on ? "on" : "off")); }
    void Mail(bool on) { Calls.push_back(std::string("mail ") + (on ? "on" : "off")); }
};
RTL_DEFINE_CLASS(TAccessWindow, TTestWindow)

TEST_F(BaseForms, TheAccessModeSwitchesTheWindowsFunctions) {
    const std::string wrongLength =
        TranslateAplText(rstr_msg_IncorrectAccessRights) + "\r\n" + TranslateAplText(rstr_msg_FulfilServiceRewrite);
    const struct {
        const char* mode;
        std::vector<std::string> calls;
        // An empty error means the window must be made.
        std::string error;  // construction fails with it
        std::string box;    // shown, and the window is made
    } cases[] = {
        {"", {}, "", ""},
        {"101", {"reports off", "mail on"}, "", ""},
        {"110", {"reports on", "mail off"}, "", ""},
        {"11", {}, wrongLength, ""},
        {"1011", {}, wrongLength, ""},
        {"011", {}, "", TranslateAplText(rstr_msg_IncorrectAccessMode) + ": FMode = \"011\""},
    };
    for (const auto& c : cases) {
        ui.Clear();
        std::vector<std::string> calls;
        try {
            // No setup; the mode is the last constructor argument.
            auto w = Make<TAccessWindow>({}, "RUV", session, kCards, "NAME", c.mode);
            calls = w->Calls;
            EXPECT_TRUE(c.error.empty()) << c.mode << ": the window must not be made";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.error) << c.mode;
        }
        EXPECT_EQ(calls, c.calls) << c.mode;
        if (c.box.empty()) {
            EXPECT_TRUE(ui.Boxes().empty()) << c.mode << ": " << ui.LastBox().Text;
        } else {
            ASSERT_EQ(ui.Boxes().size(), 1u) << c.mode;
            EXPECT_EQ(ui.LastBox().Text, c.box);
            EXPECT_EQ(ui.LastBox().Caption, TranslateAplText(rstrReports));
            EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
        }
    }
    // A function without a procedure is a programming error of the window.
    try {
        // Mode "111" reaches the empty second slot, and construction stops with an assertion
        // naming index 1.
        Make<TAccessWindow>([](TAccessWindow& w) { w.MailMissing = true; }, "RUV", session, kCards, "NAME", "111");
        ADD_FAILURE() << "a missing procedure must stop the window";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TBaseForm.FillAccess: FuncAccessList.Items[1]=nil");
        EXPECT_EQ(e.Unit(), "FormReposit/uBaseForm");
    }
}

// A data set left on the window's design-time session would connect on its own: the
// window names itself, the session and the data sets, and the placeholder still refuses.
TEST_F(BaseForms, ASuperfluousConnectionIsReportedWithItsDataSets) {
    TWindowPtr w = Shown();
    // A query left on the window's own main session: opening it throws and shows one warning
    // naming the window, the session with an empty server, and the data set.
    ora::TOraQuery* stray = servertest::Query(w.get(), w->MainSession, "StrayQuery", "SELECT 1 FROM dual");
    EXPECT_THROW(stray->Open(), rtl::Exception);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text,
              "ВНИМАНИЕ: TestWindow. Прошел лишний коннект (TOraSession = MainSession, Server = ),\r\n"
              "для наборов данных: \r\nStrayQuery\r\n");
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Warning);
}

// A window that notes what reaches it, and whether it was enabled then.
class TLockWindow : public TTestWindow {
    RTL_DECLARE_CLASS(TLockWindow)
public:
    using TTestWindow::TTestWindow;
    std::vector<std::pair<vcl::UINT, bool>> Seen;
    vcl::HWND Other = nullptr;

protected:
    // Logs WM_USER to WM_USER+15 together with the enabled state at arrival. +2 throws; +3 posts
    // itself again while fewer than four messages have been seen. After +1, +2 and +3 the count is
    // 3, so it reposts once, and the repost, seen fourth, does not.
    void WndProc(vcl::TMessage& m) override {
        if (m.Msg >= vcl::WM_USER && m.Msg < vcl::WM_USER + 16) {
            Seen.emplace_back(m.Msg, Enabled());
            if (m.Msg == vcl::WM_USER + 2) throw rtl::Exception("the grid is gone");
            // The first of these queues another: it waits for the next round.
            if (m.Msg == vcl::WM_USER + 3 && Seen.size() < 4) vcl::PostMessage(Handle(), vcl::WM_USER + 3, 0, 0);
            return;
        }
        TTestWindow::WndProc(m);
    }
};
RTL_DEFINE_CLASS(TLockWindow, TTestWindow)

TEST_F(BaseForms, UnlockingHandlesWhatWasQueuedForTheWindowBeforeTheOperatorCanActAgain) {
    auto w = Make<TLockWindow>({}, "RUV", session, kCards, "NAME");
    w->AfterConstruction();
    w->OraQuery1->Open();
    w->Show();
    w->Grid1->SetFocus();
    const vcl::HWND other = vcl::CreateWindowHandle([](vcl::HWND, vcl::UINT, vcl::WPARAM, vcl::LPARAM) { return 0; });
    // Locking disables the window, and a second lock while locked changes nothing.
    w->LockWindow(true);
    EXPECT_FALSE(w->Enabled());
    w->LockWindow(true);  // no change: nothing to do
    // Posted while locked, so all three are seen with the window still disabled during the unlock.
    for (vcl::UINT m : {1u, 2u, 3u}) vcl::PostMessage(w->Handle(), vcl::WM_USER + m, 0, 0);
    vcl::PostMessage(other, vcl::WM_USER + 1, 0, 0);
    // Unlocking handles what is queued for this window before enabling it. The exception from +2
    // becomes one information box naming the message (WM_USER + 2, $0402) and its text, and +3 is
    // still handled. Focus goes back to the grid.
    w->LockWindow(false);
    using P = std::pair<vcl::UINT, bool>;
    EXPECT_EQ(w->Seen,
              (std::vector<P>{{vcl::WM_USER + 1, false}, {vcl::WM_USER + 2, false}, {vcl::WM_USER + 3, false}}));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, "PeekMessage: $0402\r\nthe grid is gone");
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Information);
    EXPECT_TRUE(w->Enabled());
    EXPECT_FALSE(w->Locked);
    EXPECT_EQ(w->ActiveControl(), w->Grid1);
    // Only the window's own queue is handled; the other window keeps its message, and the repost
    // of +3 waits.
    EXPECT_EQ(vcl::QueuedMessageCount(other), 1) << "another window's message is not the window's to handle";
    EXPECT_EQ(vcl::QueuedMessageCount(w->Handle()), 1) << "what the handling queued waits for the next round";
    // The queue is drained before the other handle is destroyed.
    vcl::ProcessPostedMessages();
    vcl::DestroyWindowHandle(other);
}

// The server-assisted mass ticking: the window hands the form library its own work, the
// library runs it and then the after-work, and the server holds the ticks.
class TFastWindow : public TTestWindow {
    RTL_DECLARE_CLASS(TFastWindow)
public:
    using TTestWindow::TTestWindow;
    std::unique_ptr<TRCheckingObject> Fast;
    std::vector<std::string> Log;

protected:
    // The window's query carries its fields from the form, as the card window's do; the
    // first is the key the refresh finds the record again by.
    void CreateFormComponents() override {
        TTestWindow::CreateFormComponents();
        // ROWID_QUERY comes first because the refresh finds the record again by it.
        for (const auto& [name, size] : {std::pair{"ROWID_QUERY", 18}, {"RCHECK", 1}, {"NAME", 100}}) {
            db::TField* field = db::CreateFieldOfType(db::TFieldType::ftString, this);
            field->SetFieldName(name);
            field->SetSize(size);
            field->SetDataSet(OraQuery1);
        }
    }
    void CreateRuntimeComponents() override {
        // Made at run time from the window's session, schema and scroll list, with its queries set
        // up at once.
        Fast = std::make_unique<TRCheckingObject>(Session, Shema, ScrollList.get());
        Fast->SetupQueries();
    }
    // A handler is given only when the server object can handle this query: kind 0 ticks all, 1
    // unticks all and 3 inverts. Any other kind, or a query it cannot handle, gets none.
    void GetMassCheckHandler(ora::TOraQuery* q, int kind, TMassHandler& handler) override {
        handler = nullptr;
        if (!Fast || !Fast->CanRChecking(q)) return;
        if (kind == 0)
            handler = TMassHandler(this, &TFastWindow::TickAll);
        else if (kind == 1)
            handler = TMassHandler(this, &TFastWindow::UntickAll);
        else if (kind == 3)
            handler = TMassHandler(this, &TFastWindow::Invert);
    }
    // The after-work is handed over for every query and kind.
    void GetMassAfterHandler(ora::TOraQuery*, int, TMassHandler& handler) override {
        handler = TMassHandler(this, &TFastWindow::After);
    }
    void BeforeDestruction() override {
        // Fast is released before the base's own BeforeDestruction runs.
        Fast.reset();
        TTestWindow::BeforeDestruction();
    }

private:
    void Run(db::TDataSet* ds, int kind) {
        // Notes whether the window is disabled while the work runs; the tests expect "locked".
        // After the server work the data is refreshed and the record found again.
        Log.push_back("run " + std::to_string(kind) + (Enabled() ? " enabled" : " locked"));
        Fast->RunRCHECK(static_cast<ora::TOraQuery*>(ds), kind);
        RefreshAndLocate(ds);
    }
    void TickAll(db::TDataSet* ds) { Run(ds, 0); }
    void UntickAll(db::TDataSet* ds) { Run(ds, 1); }
    void Invert(db::TDataSet* ds) { Run(ds, 3); }
    void After(db::TDataSet* ds) { Log.push_back("after " + ds->Name()); }
};
RTL_DEFINE_CLASS(TFastWindow, TTestWindow)

TEST_F(BaseForms, MassTickingOnTheServerRunsTheWindowsWorkThroughTheLibrary) {
    // RCHECK is '+' when the outer join finds a row in X$ORDER_LINES_REPORT, so the server's rows
    // are the ticks. The rows are counted by the query's name, OraQuery1.
    const std::string sql =
        "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CRD.ROWID_QUERY, CRD.NAME\n"
        "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
        "&NAME_QUERY = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)\n";
    auto w = Make<TFastWindow>({}, "RUV", session, sql, "NAME");
    w->AfterConstruction();
    ora::TOraQuery* q = w->OraQuery1;
    // Fetching everything makes RecordCount the full count that the number of server rows is
    // compared with.
    q->SetFetchAll(true);
    q->Open();
    w->Show();
    w->Grid1->SetFocus();
    auto ticks = [&] {
        return servertest::Count(session,
                                 "SELECT count(*) FROM \"X$ORDER_LINES_REPORT\" WHERE NAME_QUERY = 'OraQuery1'");
    };
    q->Next();
    const std::string here = q->FieldByName("NAME")->GetAsString();
    w->CheckAllInGrid(w->Grid1);
    // Exactly two entries: the work run under the lock, then the after-work naming the query.
    EXPECT_EQ(w->Log, (std::vector<std::string>{"run 0 locked", "after OraQuery1"}));
    EXPECT_EQ(ticks(), q->RecordCount());
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    EXPECT_EQ(q->FieldByName("NAME")->GetAsString(), here) << "the operator stays on the record";
    EXPECT_TRUE(w->Enabled());

    w->Log.clear();
    // After ticking all, N records are ticked; ticking one by hand leaves N-1, and inverting on
    // the server leaves just that one, the current record, so it shows '+'.
    w->SetRCheck(q);  // one by hand, then everything inverted on the server
    w->InvertCheckInGrid(w->Grid1);
    EXPECT_EQ(w->Log.front(), "run 3 locked");
    EXPECT_EQ(ticks(), 1);
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    // Unticking all on the server removes every row, and no box is shown along the way.
    w->UncheckAllInGrid(w->Grid1);
    EXPECT_EQ(ticks(), 0);
    EXPECT_TRUE(ui.Boxes().empty()) << ui.LastBox().Text;
}

// The grid actions come in the user's language from the start, and the translation pass
// of the first showing leaves them alone.
TEST_F(BaseForms, TheGridActionsSpeakTheUsersLanguage) {
    // The English module is set before the window is made; resetting it to null makes the next
    // window use TranslateAplText's texts.
    SetComLanguages(std::make_unique<TEnglishLanguagesDM>());
    TWindowPtr w = Shown();
    EXPECT_EQ(w->pFind->Caption(), "Search");
    EXPECT_EQ(w->pFind->Hint(), "Search");
    EXPECT_EQ(w->pRefresh->Caption(), "Refresh data");
    // The menu item shows its action's caption.
    EXPECT_EQ(w->pFind1->Caption(), "Search") << "the menu item follows its action";
    SetComLanguages(nullptr);
    TWindowPtr russian = Shown();
    EXPECT_EQ(russian->pSort->Caption(), TranslateAplText(rstr_to_Sort));
}

// A tool bar at the bottom of a window gets its side and bottom edges; no bar wraps. A
// maximised window opens below the console's main window.
TEST_F(BaseForms, ToolBarsAndTheMaximisedWindowAreLaidOutForTheConsole) {
    // The bars are added inside construction, and the laying out that follows leaves the bottom
    // bar with side and bottom edges, the top bar with a top edge only, and neither wrapping.
    TWindowPtr w = Window(kCards, "NAME", [](TTestWindow& self) {
        for (vcl::TAlign align : {vcl::TAlign::alBottom, vcl::TAlign::alTop}) {
            auto* bar = new vcl::TToolBar(&self);
            bar->SetName(align == vcl::TAlign::alBottom ? "BottomBar" : "TopBar");
            bar->SetParent(&self);
            bar->SetAlign(align);
        }
    });
    auto* bottom = static_cast<vcl::TToolBar*>(w->FindComponent("BottomBar"));
    auto* top = static_cast<vcl::TToolBar*>(w->FindComponent("TopBar"));
    EXPECT_EQ(bottom->EdgeBorders(), vcl::ebLeft | vcl::ebRight | vcl::ebBottom);
    EXPECT_EQ(top->EdgeBorders(), vcl::ebTop);
    EXPECT_FALSE(bottom->Wrapable());
    EXPECT_FALSE(top->Wrapable());

    const vcl::TRect area = vcl::Screen()->WorkAreaRect();
    w->SetWindowState(vcl::TWindowState::wsMaximized);
    // The expected bounds while no console main form is set.
    EXPECT_EQ(w->MaximizedBounds(), (vcl::TRect{area.Left, 500, area.Right, 1100})) << "no console window";
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> console(vcl::Create<vcl::TForm>(nullptr));
    // A main form 130 high at the top of the screen; the shown maximised window starts below it,
    // 130 down, fills the rest of the work area's height and its full width.
    console->SetBounds(0, 0, 1024, 130);
    vcl::Application()->SetMainForm(console.get());
    w->AfterConstruction();
    w->Show();
    // Reset right after showing so that later tests see no main form.
    vcl::Application()->SetMainForm(nullptr);
    EXPECT_EQ(w->Top(), 130);
    EXPECT_EQ(w->Height(), area.Bottom - 130);
    EXPECT_EQ(w->Width(), area.Width());
}

// The operator moves through the grid with the navigation keys and the mouse wheel; the
// find and report actions are offered only while the grid has records.
TEST_F(BaseForms, TheOperatorMovesThroughTheGridWithKeysAndTheWheel) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    // Ctrl+Alt+L goes to the last record, F to the first and N to the next.
    w->Grid1->UserKey('L', vcl::ssCtrl | vcl::ssAlt);
    EXPECT_TRUE(q->Eof() || q->RecNo() == q->RecordCount());
    const std::string last = q->FieldByName("NAME")->GetAsString();
    // A positive wheel step moves to the prior record and a negative one back again; each is
    // reported as handled.
    EXPECT_TRUE(w->Grid1->UserWheel(120));  // up: the prior record
    EXPECT_NE(q->FieldByName("NAME")->GetAsString(), last);
    EXPECT_TRUE(w->Grid1->UserWheel(-120));
    EXPECT_EQ(q->FieldByName("NAME")->GetAsString(), last);
    w->Grid1->UserKey('F', vcl::ssCtrl | vcl::ssAlt);
    EXPECT_EQ(q->RecNo(), 1);
    w->Grid1->UserKey('N', vcl::ssCtrl | vcl::ssAlt);
    EXPECT_EQ(q->RecNo(), 2);
    // The qualified call runs TCustomForm's UpdateActions directly, not an override of it.
    w->vcl::TCustomForm::UpdateActions();
    EXPECT_TRUE(w->pFind->Visible());
    EXPECT_TRUE(w->pReport->Visible());

    // With no records the find and report actions are hidden.
    TWindowPtr empty = Shown(std::string(kCards) + "WHERE 1 = 0\n");
    empty->vcl::TCustomForm::UpdateActions();
    EXPECT_FALSE(empty->pFind->Visible());
    EXPECT_FALSE(empty->pReport->Visible());
    EXPECT_TRUE(ui.Boxes().empty()) << ui.LastBox().Text;
}

// A filter radio group shows in the attention colour when a real filter is chosen.
TEST_F(BaseForms, AFilterRadioGroupShowsAChosenFilterInTheAttentionColour) {
    TWindowPtr w = Shown();
    auto* group = new vcl::TRadioGroup(w.get());
    group->SetParent(w.get());
    for (const char* item : {"Все", "Активные", "Закрытые"}) group->Items()->Add(item);
    // The handler colours the chosen button clHotCaption unless it is the first, "Все", which
    // leaves all three buttons in the window text colour.
    group->OnClick = vcl::TNotifyEvent(w.get(), &TBaseForm::FilterRadioButtonClick);
    auto colours = [&] {
        std::vector<vcl::TColor> out;
        for (int i = 0; i < group->ButtonCount(); ++i) out.push_back(group->Buttons(i)->Font()->Color());
        return out;
    };
    group->UserSelect(1);
    EXPECT_EQ(colours(), (std::vector<vcl::TColor>{vcl::clWindowText, clHotCaption, vcl::clWindowText}));
    group->UserSelect(0);
    EXPECT_EQ(colours(), (std::vector<vcl::TColor>(3, vcl::clWindowText)));
    try {
        // Any sender other than a radio group is refused with an exception naming the method.
        w->FilterRadioButtonClick(w->Grid1);
        ADD_FAILURE() << "only a radio group may call it";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "TBaseForm.FilterRadioButtonClick: Sender <> TRadioGroup!!!");
    }
}

}  // namespace
