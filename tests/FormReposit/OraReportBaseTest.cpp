// The Oracle report base: construction bound to the console's session and schema, the
// user and the emitent read into the dictionary, the single counting pass with its
// progress window, cancel and errors, the report interface whose last release frees
// the module, saving with the error callback, and the server's object array of items.
#include "FormReposit/EXLBaseTXComReport.h"
#include "FormReposit/uOracleBaseTypes.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uItemID.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraPackage.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"
#include "xl/Sheet.h"
#include "xl/Workbook.h"
#include "xl/WorkbookFile.h"

#include "FormReposit/ReportTestSupport.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// CR_HAS_ASAN is 1 when the compiler's __has_feature reports the address sanitizer and 0
// otherwise. GCC signals the sanitizer with __SANITIZE_ADDRESS__ instead, so the skip checks both.
#define CR_HAS_ASAN 1
#endif
#endif
#ifndef CR_HAS_ASAN
#define CR_HAS_ASAN 0
#endif

using reporttest::TModulePtr;

namespace {

// Counts destructor runs of test modules; SetUp resets it to 0.
int gFreed = 0;

// A report module as the concrete reports make theirs: a data set, the workbook
// component, and two queries of which the last becomes the main query.
class TTestTXReport : public TEXLBaseTXComReportDM {
    RTL_DECLARE_CLASS(TTestTXReport)
public:
    using TEXLBaseTXComReportDM::TEXLBaseTXComReportDM;
    // DS, ExlRep and the queries are created in CreateFormComponents; these pointers only make
    // them reachable by name.
    db::TClientDataSet* DS = nullptr;
    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraQuery* Q_First = nullptr;
    ora::TOraStoredProc* SP_Param = nullptr;
    // This is created last, and the base picks the last query counted from the end as the main
    // query.
    ora::TOraQuery* Q_Main = nullptr;
    // PrepareMain uses this card when it gets no item; a card without servicing rows gives an
    // empty report.
    double CardId = 1;
    // Count the calls of the two query handlers.
    int Prepared = 0, Processed = 0;
    bool Greedy = false;  // the main query's rows are appended again and again, without end

    // The workbook component and its data set are assigned before the base AfterCreate runs, and
    // the construction test expects its dictionary to hold Emitent and UserName afterwards. The
    // template sheet and the handlers are set once the base is done.
    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseTXComReportDM::AfterCreate();
        ExlRep->TemplSheet = "Servicings";
        OnPrepareQuery = TItemQueryEvent(this, &TTestTXReport::PrepareMain);
        OnProcessQuery = TItemQueryEvent(this, &TTestTXReport::ProcessMain);
    }

protected:
    // The destructor is protected, so the module is freed by its owner pointer or by the last
    // interface release, and each free is counted.
    ~TTestTXReport() override { ++gFreed; }
    // The base components come first, then the module's own. The macros and the name prefix are
    // XXX, so construction can be seen replacing them with RUV. DS only gets field definitions
    // here, and Make creates its data.
    void CreateFormComponents() override {
        TEXLBaseTXComReportDM::CreateFormComponents();
        DS = vcl::Create<db::TClientDataSet>(this);
        DS->SetName("DS");
        DS->FieldDefs().Add("ID_TRN", db::TFieldType::ftFloat);
        DS->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        ExlRep = vcl::Create<xl::TEXLReport>(this);
        ExlRep->SetName("ExlRep");
        ExlRep->Template = "example.xls";
        Q_First = vcl::Create<ora::TOraQuery>(this);
        Q_First->SetName("Q_First");
        Q_First->SetSQLText("SELECT NAME FROM &shema.CARD");
        Q_First->MacroByName("shema").SetValue("XXX");
        SP_Param = vcl::Create<ora::TOraStoredProc>(this);
        SP_Param->SetName("SP_Param");
        SP_Param->SetStoredProcName("XXX.PARAM_PACK.GET_PARAM");
        Q_Main = vcl::Create<ora::TOraQuery>(this);
        Q_Main->SetName("Q_Main");
        Q_Main->SetSQLText("SELECT ID_TRN, AMOUNT FROM &shema.SERVICING WHERE ID_CARD = :PID_CARD ORDER BY ID_TRN");
        Q_Main->MacroByName("shema").SetValue("XXX");
    }

private:
    // Binds PID_CARD to the item's ID, or to CardId when counting without items.
    void PrepareMain(TDBItem* item, ora::TOraDataSet* query) {
        ++Prepared;
        query->ParamByName("PID_CARD").SetAsFloat(item ? item->GetID() : CardId);
    }
    // Copies every row of the open main query into DS. With Greedy set it then appends endlessly
    // until memory runs out, which only the memory test uses.
    void ProcessMain(TDBItem*, ora::TOraDataSet* query) {
        ++Processed;
        db::TField* id = query->FieldByName("ID_TRN");
        db::TField* amount = query->FieldByName("AMOUNT");
        for (; !query->Eof(); query->Next()) DS->AppendRecord({id->GetAsFloat(), amount->GetAsFloat()});
        for (double n = 0; Greedy; ++n) DS->AppendRecord({n, n / 4});
    }
};

RTL_DEFINE_CLASS(TTestTXReport, TEXLBaseTXComReportDM)

// Runs out of memory (as far as the build can tell) at the 3000th cell it fills.
struct TCellThrower : rtl::TObject {
    explicit TCellThrower(int* count) : Count(count) {}
    void Cell(rtl::TObject*, const xl::TEXLCellInfo&, rtl::Variant&) {
        if (++*Count == 3000) throw std::bad_alloc();
    }
    int* Count;
};

class OraReportBaseTest : public ::testing::Test {
protected:
    // Each test starts with gFreed at 0 and a fresh session on the owner.
    void SetUp() override {
        gFreed = 0;
        session = reporttest::Session(owner.c);
    }
    // The module is created without an owner, so only the returned pointer (or a later interface)
    // frees it. It is named TestReport, which appears in box texts and debug logs. DS data is
    // created here because CreateFormComponents only defines fields.
    TModulePtr<TTestTXReport> Make(ora::TOraSession* s = nullptr) {
        TModulePtr<TTestTXReport> dm(vcl::Create<TTestTXReport>(nullptr, s ? s : session, "RUV"));
        dm->SetName("TestReport");
        dm->DS->CreateDataSet();
        return dm;
    }

    vcl::TScriptedUI ui;
    xltest::TRecordedShell shell;
    reporttest::TOwner owner;
    ora::TOraSession* session = nullptr;
};

TEST_F(OraReportBaseTest, ConstructionBindsComponentsToTheSessionAndSchemaAndFindsTheMainQuery) {
    auto dm = Make();
    EXPECT_EQ(dm->Session, session);
    EXPECT_EQ(dm->Shema, "RUV");
    EXPECT_EQ(dm->Q_Main->Session(), session);
    EXPECT_EQ(dm->SP_Param->Session(), session);
    EXPECT_EQ(dm->SP_Param->StoredProcName(), "RUV.PARAM_PACK.GET_PARAM");
    // PARAM_PACK belongs to the base module; only its prefix changes.
    EXPECT_EQ(dm->PARAM_PACK->PackageName(), "RUV.PARAM_PACK");
    EXPECT_EQ(dm->Q_Main->MacroByName("shema").Value(), "RUV");
    // The last query of the module, counted from the end, is the main query.
    EXPECT_EQ(dm->MainQuery, dm->Q_Main);
    EXPECT_EQ(dm->OpenFlags, TEXLBaseTXComReportDM::ofOpen);
    ASSERT_NE(dm->ExlRep->Dictionary().FindField("Emitent"), nullptr);
    ASSERT_NE(dm->ExlRep->Dictionary().FindField("UserName"), nullptr);
    EXPECT_TRUE(ui.Boxes().empty());
    // The placeholder session warns when something tries to connect through it.
    EXPECT_THROW(dm->MainSession->Connect(), std::exception);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].Text, "TEXLOraBaseReportDM.OnBeforeConnect:TestReport: Unplanned connection");
}

TEST_F(OraReportBaseTest, ExecuteReadsTheUserAndTheEmitentIntoTheDictionary) {
    auto dm = Make();
    dm->Execute();
    EXPECT_EQ(dm->UserName, "Администратор отчётов");
    EXPECT_EQ(dm->FirmName, "ООО «Карт-Сервис»");
    EXPECT_EQ(dm->EmitentCode, 12);
    EXPECT_EQ(dm->EmitentMark, 1);
    // The format's %s becomes "[%.4d]%s", so code 12 and the firm name give "[0012]ООО
    // «Карт-Сервис»", zero-padded to four digits.
    const std::string format = rtl::StringReplace(std::string(rrstr_fmt_Emitent), "%s", "[%.4d]%s", rtl::rfReplaceAll);
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("Emitent")->Value, rtl::Format(format, {12, std::string("ООО «Карт-Сервис»")}));
    EXPECT_NE(dm->ExlRep->Dictionary().FieldByName("Emitent")->Value.find("[0012]ООО «Карт-Сервис»"), std::string::npos);
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("UserName")->Value, "Администратор отчётов");
    // The first lines of EmitentInfo are NAME=value pairs taken from the emitent record.
    ASSERT_GE(dm->EmitentInfo->Count(), 3);
    EXPECT_EQ(dm->EmitentInfo->Strings(0), "EMITENT=12");
    EXPECT_EQ(dm->EmitentInfo->Strings(1), "FIRM_NAME=ООО «Карт-Сервис»");
    EXPECT_TRUE(dm->IsPrepared());
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(OraReportBaseTest, EmitentWithoutRecordsWarnsAndTheReportGoesOn) {
    // The database is changed, so the test works on a copy in a temporary folder.
    TTempFolder dir;
    const std::string file = reporttest::DemoCopy(dir);
    ora::TOraSession* s = reporttest::Session(owner.c, file);
    // No emitent is own any more, so the emitent query returns no records.
    reporttest::Exec(s, "UPDATE EMITENT SET IS_OWN = 0");
    auto dm = Make(s);
    dm->Execute();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    // The missing record only warns under InfEmitentProc: the code stays 0 (shown as [0000]), and
    // the module still counts as prepared.
    EXPECT_EQ(ui.Boxes()[0].Text, TranslateAplText(rstrNoRecords));
    EXPECT_EQ(ui.Boxes()[0].Caption, "InfEmitentProc");
    EXPECT_EQ(dm->EmitentCode, 0);
    EXPECT_NE(dm->ExlRep->Dictionary().FieldByName("Emitent")->Value.find("[0000]"), std::string::npos);
    EXPECT_TRUE(dm->IsPrepared());
}

TEST_F(OraReportBaseTest, EmitentThatCannotBeOpenedIsShownAndEndsTheRun) {
    TTempFolder dir;
    const std::string file = reporttest::DemoCopy(dir);
    ora::TOraSession* s = reporttest::Session(owner.c, file);
    // Without the EMITENT table, opening INF_EMITENT fails. The box is captioned with the module
    // name and the procedure, its text starts with a line break, and Execute passes the error on.
    reporttest::Exec(s, "ALTER TABLE EMITENT RENAME TO EMITENT_OLD");
    auto dm = Make(s);
    EXPECT_THROW(dm->Execute(), std::exception);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].Caption, "TestReport: RUV.PARAM_PACK.INF_EMITENT.Open");
    EXPECT_EQ(ui.Boxes()[0].Text.substr(0, 2), "\r\n");
    EXPECT_FALSE(dm->IsPrepared());
}

// With count mode off there is one pass: the main query is prepared and processed once, and DS
// receives every servicing row of card 1. One progress window with one data-counting step opens
// and is closed.
TEST_F(OraReportBaseTest, OnePassRunsTheMainQueryUnderAProgressWindow) {
    auto dm = Make();
    dm->Execute();
    dm->SetCountMode(false);
    dm->RunCount();
    EXPECT_EQ(dm->Prepared, 1);
    EXPECT_EQ(dm->Processed, 1);
    EXPECT_EQ(dm->DS->RecordCount(), reporttest::Count(session, "SELECT count(*) FROM SERVICING WHERE ID_CARD = 1"));
    ASSERT_EQ(ui.Progresses().size(), 1u);
    EXPECT_EQ(ui.Progresses()[0].Phases.at(0), TranslateAplText(rstr_act_DataCounting));
    EXPECT_EQ(ui.Progresses()[0].Steps, 1);
    EXPECT_TRUE(ui.Progresses()[0].Closed);
    EXPECT_FALSE(dm->IsNoData());
}

TEST_F(OraReportBaseTest, AReportWithoutRowsHasNoDataAndShowSaysSo) {
    auto dm = Make();
    // The card -5 has no servicing rows, so the pass leaves DS empty. Show then only reports no
    // data and gives the shell no command.
    dm->CardId = -5;
    dm->Execute();
    dm->SetCountMode(false);
    dm->RunCount();
    EXPECT_TRUE(dm->IsNoData());
    dm->Show();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].Text, TranslateAplText(rstrNoDataOnReps));
    EXPECT_TRUE(shell.Commands.empty());
}

TEST_F(OraReportBaseTest, CancelDuringTheCountIsAQuietUserBreak) {
    auto dm = Make();
    dm->Execute();
    dm->SetCountMode(false);
    // The cancel comes at the first step, so the pass ends with a user break, shows no box and
    // still closes its window.
    ui.CancelProgressAtStep(1);
    try {
        dm->RunCount();
        ADD_FAILURE() << "no user break";
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsUserBreak(e)) << e.what();
    }
    EXPECT_TRUE(ui.Boxes().empty());
    ASSERT_EQ(ui.Progresses().size(), 1u);
    EXPECT_TRUE(ui.Progresses()[0].Closed);
}

TEST_F(OraReportBaseTest, ACountingErrorIsShownUnderItsCaptionAndPassedOn) {
    auto dm = Make();
    // The bad column fails on the server during the count. The error is shown under the CountData
    // caption and then passed on.
    dm->Q_Main->SetSQLText("SELECT NO_SUCH_COLUMN FROM RUV.SERVICING WHERE ID_CARD = :PID_CARD");
    dm->Execute();
    dm->SetCountMode(false);
    EXPECT_THROW(dm->RunCount(), std::exception);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].Caption, "TEXLBaseTXComReportDM.CountData:");
    EXPECT_NE(ui.Boxes()[0].Text.find("NO_SUCH_COLUMN"), std::string::npos) << ui.Boxes()[0].Text;
    EXPECT_TRUE(ui.Progresses().at(0).Closed);
}

// Memory that runs out tells the operator where, how far the report got and what to do,
// not "std::bad_alloc". The count runs in a child process whose address space is limited
// (which the address sanitizer does not allow).
TEST_F(OraReportBaseTest, MemoryThatRunsOutWhileCountingIsToldWithTheRowsReached) {
#if defined(__SANITIZE_ADDRESS__) || CR_HAS_ASAN
    // Limiting the address space does not work under the address sanitizer, so the test is skipped
    // there.
    GTEST_SKIP() << "the address sanitizer keeps a limited address space from working";
#endif
    auto dm = Make();
    dm->SetTitle("Обслуживания");
    dm->Execute();
    dm->SetCountMode(false);
    dm->Greedy = true;
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    // Only the forked child gets the address-space limit and runs out of memory. It reports
    // through a pipe as message, record separator, then the text of the last box shown.
    const pid_t child = ::fork();
    if (child == 0) {
        std::string text;
        long pages = 0;
        // The first number in /proc/self/statm is the whole program size in pages.
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        // The limit is the current size plus 96 MiB (96 << 20 bytes). For example, 50000 pages of
        // 4096 bytes give 204800000 + 100663296 = 305463296 bytes.
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (96u << 20);
        rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            dm->RunCount();
            text = "the count ended";
        } catch (const rtl::EOutOfMemory& e) {
            text = e.Message() + "\x1E" + (ui.Boxes().empty() ? std::string() : ui.Boxes().back().Text);
        } catch (const std::exception& e) {
            text = std::string("another error: ") + e.what();
        }
        (void)::write(answer[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(answer[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    // Without the separator the child ended in another way, and its text is printed.
    const std::size_t split = text.find('\x1E');
    ASSERT_NE(split, std::string::npos) << text;
    const std::string message = text.substr(0, split);
    const std::string prefix =
        "Недостаточно памяти для отчёта \"Обслуживания\": шаг «Подсчёт данных», строк к этому моменту: ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // stoll reads the row count and stops at the full stop that follows it.
    const long long rows = std::stoll(message.substr(prefix.size()));
    EXPECT_GT(rows, 1000) << message;
    EXPECT_EQ(message.substr(prefix.size() + std::to_string(rows).size()),
              ". Выберите более короткий период или меньше карт.");
    EXPECT_NE(text.substr(split + 1).find(message), std::string::npos) << "the box shown: " << text.substr(split + 1);
}

// The same while the workbook is built: the records laid out so far.
TEST_F(OraReportBaseTest, MemoryThatRunsOutWhileBuildingIsToldWithTheRowsLaidOut) {
    // The template has a data band row with two fields, so each record fills two cells. The
    // thrower stops the build at the 3000th cell, and the message must give 1024 as the rows
    // reached.
    TTempFolder dir;
    {
        xl::TWorkbook book;
        xl::TSheet* s = book.AddSheet("S");
        s->SetText(1, 1, "[band data][ID_TRN]");
        s->SetText(1, 2, "[AMOUNT]");
        xl::SaveWorkbook(book, dir / "t.xlsx");
    }
    auto dm = Make();
    dm->SetTitle("Обслуживания");
    for (int i = 0; i < 2000; ++i) dm->DS->AppendRecord({i * 1.0, 2.5});
    dm->ExlRep->Template = dir / "t.xlsx";
    dm->ExlRep->TemplSheet = "S";
    int cells = 0;
    TCellThrower thrower{&cells};
    dm->ExlRep->OnSetCellValue = xl::TEXLSetCellValueEvent(&thrower, &TCellThrower::Cell);
    try {
        dm->SaveToFile(dir / "r.xlsx");
        ADD_FAILURE() << "the build went through";
    } catch (const rtl::EOutOfMemory& e) {
        EXPECT_EQ(e.Message(),
                  "Недостаточно памяти для отчёта \"Обслуживания\": шаг «построение книги», строк к этому моменту: "
                  "1024. Выберите более короткий период или меньше карт.");
    }
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_NE(ui.Boxes().back().Text.find("строк к этому моменту: 1024"), std::string::npos) << ui.Boxes().back().Text;
    // The failed build leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "r.xlsx"));
    // A silent run has no layout progress: the report's records are named.
    dm->DS->CreateDataSet();
    for (int i = 0; i < 2000; ++i) dm->DS->AppendRecord({i * 1.0, 2.5});
    dm->SetSilent(true);
    dm->Prepare();
    // The counter is reset so the thrower fires at the 3000th cell again. In a silent run the
    // message names all 2000 records.
    cells = 0;
    try {
        dm->SaveToFile(dir / "r.xlsx");
        ADD_FAILURE() << "the build went through";
    } catch (const rtl::EOutOfMemory& e) {
        EXPECT_NE(e.Message().find("строк к этому моменту: 2000."), std::string::npos) << e.Message();
    }
}

TEST_F(OraReportBaseTest, CountingByItemsRunsTheMainQueryForEveryRecordOnce) {
    auto dm = Make();
    auto* items = vcl::Create<db::TClientDataSet>(owner.c);
    items->FieldDefs().Add("ID", db::TFieldType::ftInteger);
    items->FieldDefs().Add("NAME", db::TFieldType::ftString, 20);
    items->CreateDataSet();
    // Card 2 appears twice in the items, so the item list keeps two items, the main query is
    // prepared twice, and DS holds the servicing rows of cards 2 and 3.
    for (int id : {2, 3, 2}) items->AppendRecord({id, "card " + std::to_string(id)});
    dm->SetItemsDataSet(items);
    dm->Execute();
    dm->RunCount();  // the module starts counting by items
    EXPECT_EQ(dm->Prepared, 2);
    ASSERT_EQ(dm->GetItemList(), dm->OwnItems.get());
    EXPECT_EQ(dm->OwnItems->Count(), 2);
    EXPECT_EQ(dm->DS->RecordCount(), reporttest::Count(session, "SELECT count(*) FROM SERVICING WHERE ID_CARD IN (2, 3)"));
}

// With both flags set, a procedure without a cursor is executed (PNAME dtCARD yields RESULT CARD)
// and the main query is opened. With no flags, the call still answers true but leaves the query
// closed.
TEST_F(OraReportBaseTest, TheMainQueryIsOpenedOrExecutedAsTheFlagsSay) {
    auto dm = Make();
    dm->SP_Param->ParamByName("PNAME").SetAsString("dtCARD");
    dm->OpenFlags = TEXLBaseTXComReportDM::ofOpen | TEXLBaseTXComReportDM::ofExecute;
    EXPECT_TRUE(dm->OpenMainQuery(dm->SP_Param));  // no cursor: executed
    EXPECT_EQ(dm->SP_Param->ParamByName("RESULT").AsString(), "CARD");
    dm->Q_Main->ParamByName("PID_CARD").SetAsFloat(1);
    EXPECT_TRUE(dm->OpenMainQuery(dm->Q_Main));
    EXPECT_TRUE(dm->Q_Main->Active());
    dm->Q_Main->Close();
    dm->OpenFlags = 0;
    EXPECT_TRUE(dm->OpenMainQuery(dm->Q_Main));
    EXPECT_FALSE(dm->Q_Main->Active());
}

// CreateProc replaces the name prefix with the module's schema and prepares the procedure. A
// procedure the server lacks yields null, and the component count stays the same.
TEST_F(OraReportBaseTest, CreateProcDropsAProcedureTheServerDoesNotHave) {
    auto dm = Make();
    const int before = dm->ComponentCount();
    EXPECT_EQ(dm->CreateProc("xxxx.NO_SUCH_PACK.NOTHING"), nullptr);
    EXPECT_EQ(dm->ComponentCount(), before);
    ora::TOraStoredProc* user = dm->CreateProc("xxxx.GET_USER");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->StoredProcName(), "RUV.GET_USER");
    EXPECT_TRUE(user->Prepared());
}

TEST_F(OraReportBaseTest, TheLastReleaseOfTheInterfaceFreesTheModuleAndLogsEachStep) {
    std::vector<std::string> log;
    SetDebugSink(TDebugSink::FromFunction([&](const std::string& text) { log.push_back(text); }));
    auto dm = Make();
    // The owner pointer gives up the module here, so only the last interface release frees it,
    // exactly once.
    TTestTXReport* raw = dm.release();
    {
        rtl::IPtr<IEXLReportDM> report(raw);
        // Each interface copy adds one reference, and Reset drops one; the module lives while any
        // reference remains.
        EXPECT_EQ(raw->RefCount, 1);
        rtl::IPtr<IEXLReportDM> second = report;
        EXPECT_EQ(raw->RefCount, 2);
        second.Reset();
        EXPECT_EQ(gFreed, 0);
        EXPECT_EQ(report->GetName(), "TestReport");
        EXPECT_EQ(report->GetObject(), raw);
    }
    // The sink is removed only after the scope ends, so the final release and the deletion are
    // logged.
    SetDebugSink(nullptr);
    EXPECT_EQ(gFreed, 1);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "TestReport\r\n$$ before TTestTXReport._Addref  RefCount=0");
    EXPECT_EQ(log[1], "TestReport$$ after TTestTXReport._AddRef  RefCount=1");
    // The last four log entries trace the last release: the count before, the result, the deletion
    // notice and its confirmation.
    const std::vector<std::string> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail[0], "TestReport\r\n$$ Before TTestTXReport._Release  RefCount=1");
    EXPECT_EQ(tail[1], "_Release: RefCount=0 result=-1");
    EXPECT_EQ(tail[2], "TestReport: RefCount=0, deleting object...");
    EXPECT_EQ(tail[3], "object: deleted");
}

TEST_F(OraReportBaseTest, ASaveErrorReachesTheCallbackBeforeTheCaller) {
    auto dm = Make();
    std::string seen;
    rtl::TObject* module = nullptr;
    dm->SetOnSaveError(TSaveErrorEvent::FromFunction([&](const std::string& text, rtl::TObject* m) {
        seen = text;
        module = m;
    }));
    // The empty file name reaches the callback with the module's name and the module itself, and
    // only then is the error thrown to the caller.
    EXPECT_THROW(dm->SaveToFile(""), std::exception);
    EXPECT_EQ(seen, "TestReport.Save: \"\" file is not define");
    EXPECT_EQ(module, dm.get());
}

TEST_F(OraReportBaseTest, SaveToFolderNamesTheFileAfterTheTitleWithoutLeavingTheFolder) {
    TTempFolder out;
    auto dm = Make();
    dm->Execute();
    dm->SetCountMode(false);
    dm->RunCount();
    // The example template has other fields; only the file name is looked at here.
    dm->SetTitle("Карты/клиенты");
    EXPECT_THROW(dm->SaveToFolder(out.Path(), ".xlsx"), std::exception);
    ASSERT_FALSE(ui.Boxes().empty());
    // The failed build named a file inside the folder, not in a subfolder "Карты".
    EXPECT_EQ(dm->OutFileName, out.Path() + "Карты_клиенты.xlsx");
}

TEST_F(OraReportBaseTest, TheObjectArrayCarriesEveryItemWithItsSearchTextAndSubId) {
    TDBItemList list;
    list.Add(new TDBItem(rtl::VarArrayOf({12.0, 7.0}), "карта: 12"));
    auto* second = new TDBItem(rtl::VarArrayOf({13.0, std::string("no number")}), "карта: 13");
    second->FindText = "13-search";
    list.Add(second);
    // Each list item becomes an element of MYARRAY, with ID and SUB_ID from its first two values,
    // NAME from its caption, and FIELD_FOR_FIND from FindText or else the ID as text ("12").
    // ItemArray holds the same items with their captions.
    TOracleDBItem array(session, 1, list, "RUV");
    const ora::TOraObject& items = array.ArrayObject->AttrObject("MYARRAY");
    ASSERT_EQ(items.Count(), 2);
    ASSERT_EQ(array.ItemArray->Count(), 2);
    EXPECT_EQ(items.Element(0).AttrValue("ID").AsDouble(), 12.0);
    EXPECT_EQ(items.Element(0).AttrValue("NAME").AsString(), "карта: 12");
    EXPECT_EQ(items.Element(0).AttrValue("FIELD_FOR_FIND").AsString(), "12");
    EXPECT_EQ(items.Element(0).AttrValue("SUB_ID").AsDouble(), 7.0);
    EXPECT_EQ(items.Element(1).AttrValue("FIELD_FOR_FIND").AsString(), "13-search");
    // An item without a numeric sub-identity sends none, not the one of the item before it.
    EXPECT_TRUE(items.Element(1).AttrIsNull("SUB_ID"));
    EXPECT_EQ(array.ItemArray->Element(1).AttrValue("CAPTION").AsString(), second->GetCaption());
}

}  // namespace
