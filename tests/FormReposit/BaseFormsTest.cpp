// The base windows over the demo database, driven as an operator would: keys, clicks and
// the form library's dialogs answered through the scripted user interface.
#include "FormReposit/uBaseForm.h"

#include "ComUnits/uComFormGFG.h"
#include "ServerTestSupport.h"
#include "formlib/GridReport.h"
#include "res/Ucomcolors.h"
#include "rtl/Files.h"
#include "vcl/ScriptedUI.h"
#include "vcl/StdCtrls.h"
#include "xl/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* kCards = "SELECT '-' AS RCHECK, CRD.NAME, CRD.CLIENT_ID\nFROM &shema.v_ruv_card CRD\n";

// A data window with one grid over its main query.
class TTestWindow : public TBaseForm {
    RTL_DECLARE_CLASS(TTestWindow)
public:
    TTestWindow(const std::string& schema, ora::TOraSession* session, std::string sql, std::string order)
        : TBaseForm(nullptr, "", session, schema), sql_(std::move(sql)), order_(std::move(order)) {}
    db::TDataSource* DS1 = nullptr;
    db::TDBGrid* Grid1 = nullptr;
    std::function<void(TTestWindow&)> OnCreateWork;

protected:
    void CreateFormComponents() override {
        TBaseForm::CreateFormComponents();
        SetName("TestWindow");
        SetCaption("Карты");
        SetBounds(0, 0, 600, 400);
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
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    ora::TOraSession* session = servertest::Session(owner.get());
    std::string gfg;

    void SetUp() override {
        gfg = (std::filesystem::temp_directory_path() / ("gfg_" + std::to_string(::getpid()) + ".ini")).string();
        rtl::DeleteFile(gfg);
        SetComFormGFGFileName(gfg);
    }
    void TearDown() override { rtl::DeleteFile(gfg); }

    using TWindowPtr = std::unique_ptr<TTestWindow, rtl::TObjectFree>;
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
    EXPECT_EQ(w->Grid1->Options() & (db::dgEditing | db::dgTabs), 0);
    EXPECT_NE(w->Grid1->Options() & db::dgAlwaysShowSelection, 0);
    EXPECT_EQ(w->GridSettingsList.size(), 1u) << "a filter indicator for the grid's query";
    w->SetFieldTags(w->OraQuery1);
    EXPECT_EQ(w->OraQuery1->FieldByName("NAME")->Tag(), 0xFF);
    EXPECT_EQ(w->OraQuery1->FieldByName("RCHECK")->Tag(), 0xFC);
}

TEST_F(BaseForms, TheSchemaArgumentIsTrimmedAndAnEmptyOneIsTheSessionsUser) {
    const std::pair<std::string, std::string> cases[] = {{"  RUV ", "RUV"}, {"   ", ""}, {"", "RUV"}};
    for (const auto& [given, expected] : cases) {
        std::unique_ptr<TTestWindow, rtl::TObjectFree> w(new TTestWindow(given, session, kCards, "NAME"));
        EXPECT_EQ(w->Shema, expected) << "\"" << given << "\"";
    }
}

TEST_F(BaseForms, SpaceTicksTheRecordAndDeletingIsRefusedSilently) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    const int count = q->RecordCount();
    ASSERT_GT(count, 2);
    w->Grid1->UserKey(vcl::VK_SPACE, 0, ' ');
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "+");
    w->Grid1->UserKey(vcl::VK_SPACE, 0, ' ');
    EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "-");
    w->Grid1->UserKey(vcl::VK_DELETE, vcl::ssCtrl);
    EXPECT_THROW(q->Delete(), rtl::EAbort);
    EXPECT_EQ(q->RecordCount(), count);
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(BaseForms, AGridWithoutRecordsDrawsGreyedCheckBoxesAndTheNoRecordBackground) {
    TWindowPtr w = Shown(std::string(kCards) + "WHERE 1 = 0\n");
    ASSERT_TRUE(w->OraQuery1->IsEmpty());
    // The grid draws its one empty row through the window's cell drawing.
    IDBGrid* gi = w->GridIntList->GetItem(0);
    vcl::TCanvas* canvas = w->Grid1->Canvas();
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
    w->SetRCheck(w->OraQuery1);
    EXPECT_EQ(w->OraQuery1->State(), db::TDataSetState::dsBrowse);
}

TEST_F(BaseForms, FindWithNoGridFocusedAsksToSelectTheTable) {
    TWindowPtr w = Shown();
    w->SetActiveControl(nullptr);
    w->pFind->Execute();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, "Выберите таблицу");
}

TEST_F(BaseForms, ClosingWhileTheWindowIsBeingMadeIsRefusedWithTheBusyText) {
    TWindowPtr w = Window(kCards, "NAME", [](TTestWindow& self) { self.Close(); });
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, "TBaseForm.Create: Приложение занято");
    EXPECT_EQ(ui.LastBox().Caption, "Закрытие окна");
}

TEST_F(BaseForms, TheOperatorsSortOrderIsKeptForTheSameQueryOnly) {
    std::string ident;
    {
        TWindowPtr w = Shown();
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
        w->Close();
    }
    std::string saved;
    ASSERT_TRUE(ReadOrder("RUV", ident, saved));
    EXPECT_EQ(saved, "NAME DESC");
    {
        TWindowPtr again = Window();
        EXPECT_EQ(again->OraQuery1->MacroByName("FIELD").Value(), "NAME DESC");
    }
    {
        TWindowPtr changed = Window(std::string(kCards) + "WHERE CRD.CLIENT_ID > 0\n");
        EXPECT_NE(TBaseForm::GetQueryIdent(changed->OraQuery1), ident);
        EXPECT_EQ(changed->OraQuery1->MacroByName("FIELD").Value(), "NAME");
    }
    // An order naming a field the query lacks is refused and forgotten.
    WriteOrder("RUV", ident, "NO_SUCH_FIELD DESC");
    ui.Clear();
    TWindowPtr refused = Window();
    EXPECT_EQ(refused->OraQuery1->MacroByName("FIELD").Value(), "NAME");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text.rfind("TBaseForm.NotFindFieldForOrder: ", 0), 0u) << ui.LastBox().Text;
    EXPECT_FALSE(ReadOrder("RUV", ident, saved));
}

TEST_F(BaseForms, FindAndFilterThroughTheLibraryDialogs) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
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
    w->pFilter->Execute();
    EXPECT_TRUE(w->MainFilterState);
    EXPECT_EQ(q->FilterSQL(), "CLIENT_ID = " + std::to_string(client));
    ASSERT_TRUE(q->Active());
    for (q->First(); !q->Eof(); q->Next()) EXPECT_EQ(q->FieldByName("CLIENT_ID")->GetAsInteger(), client);
    vcl::TSpeedButton* indicator = w->GridSettingsList[0]->Button();
    EXPECT_TRUE(indicator->Visible());
    EXPECT_EQ(indicator->Parent(), w->Grid1);
    // A value that is no number is refused by name.
    ui.QueueModal([&](vcl::TCustomForm& dlg) {
        static_cast<vcl::TComboBox*>(dlg.FindComponent("cbField"))->UserSelect(2);
        static_cast<vcl::TEdit*>(dlg.FindComponent("edValue"))->UserType("1; DROP");
        static_cast<vcl::TButton*>(dlg.FindComponent("btnOk"))->UserClick();
    });
    try {
        w->pFilter->Execute();
        ADD_FAILURE() << "a bad value must be refused";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        EXPECT_NE(std::string(e.what()).find("\"1; DROP\""), std::string::npos) << e.what();
    }
    ui.QueueModal([](vcl::TCustomForm& dlg) { static_cast<vcl::TButton*>(dlg.FindComponent("btnClear"))->UserClick(); });
    w->pFilter->Execute();
    EXPECT_FALSE(w->MainFilterState);
    EXPECT_EQ(q->FilterSQL(), "");
    EXPECT_FALSE(indicator->Visible());
}

TEST_F(BaseForms, MassTickingThroughTheLibraryTicksInvertsAndKeepsThePlace) {
    TWindowPtr w = Shown();
    ora::TOraQuery* q = w->OraQuery1;
    q->Next();
    const std::string here = q->FieldByName("NAME")->GetAsString();
    w->CheckAllInGrid(w->Grid1);
    EXPECT_EQ(q->FieldByName("NAME")->GetAsString(), here);
    int ticked = 0;
    for (q->First(); !q->Eof(); q->Next()) ticked += q->FieldByName("RCHECK")->GetAsString() == "+";
    EXPECT_EQ(ticked, q->RecordCount());
    w->InvertCheckInGrid(w->Grid1);
    for (q->First(); !q->Eof(); q->Next()) EXPECT_EQ(q->FieldByName("RCHECK")->GetAsString(), "-");
    EXPECT_FALSE(w->Locked);
}

TEST_F(BaseForms, PrintingTheGridBuildsAWorkbookAndHandsItToThePrintCommand) {
    TWindowPtr w = Shown();
    std::vector<std::vector<std::string>> commands;
    bool existed = false;
    xl::TSpreadsheetShell::Instance().SetRunner([&](const std::vector<std::string>& argv, bool) {
        commands.push_back(argv);
        existed = rtl::FileExists(argv.back());
        return 0;
    });
    w->pReport->Execute();
    xl::TSpreadsheetShell::Instance().SetRunner({});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(rtl::FileExists(commands[0].back())) << "the printed file is removed";

    auto book = formlib::BuildGridReport(w->OraQuery1, nullptr, "Карты клиента", "", "Карты");
    xl::TSheet* sheet = book->Sheets(0);
    EXPECT_EQ(sheet->Text(1, 1), "Карты");
    EXPECT_EQ(sheet->Text(2, 1), "Карты клиента");
    EXPECT_EQ(sheet->Text(3, 2), "NAME");
    EXPECT_EQ(sheet->LastRow(), 3 + w->OraQuery1->RecordCount());
}

}  // namespace
