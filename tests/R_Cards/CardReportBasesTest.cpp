// The card report bases: the parameter module and the template folder it names, the
// legend lines by flag, the period parameters of the main query and the counting run,
// options read from the card window or from the parameter set, card items from card
// data sets of any column order, and telephone numbers.
#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include "ComUnits/uItemID.h"
#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "vcl/Forms.h"
#include "vcl/ScriptedUI.h"
#include "vcl/StdCtrls.h"
#include "ymacomp/NumberEdit.h"

#include "FormReposit/ReportTestSupport.h"

#include <gtest/gtest.h>

using reporttest::TModulePtr;

namespace {

// A card report over a procedure that has only the P_DATE_BEGIN / P_DATE_END names.
class TTestCardReport : public TEXLBaseRuvRep_OthersCards {
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;
    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_Rows = nullptr;
    std::uint16_t Flags = 0;
    std::vector<std::string> OwnLines;
    int Filled = 0;

    // The report and the data set are attached before the base's AfterCreate runs, and the sheet
    // is set after it, so TrnDetail_Flat is the sheet the template test finds whatever the base
    // chose.
    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseRuvRep_OthersCards::AfterCreate();
        ExlRep->TemplSheet = "TrnDetail_Flat";
    }
    // Execute opens this procedure as the main query, which is how the period reaches P_DATE_BEGIN
    // and P_DATE_END.
    ora::TOraDataSet* GetMainQuery() override { return SP_Rows; }
    // The test's flags are OR-ed onto whatever the base already set, and the module is returned so
    // the base can go on with it.
    TEXLBaseTXComReport_Ruv* SetLegendFlags() override {
        LegendFlags |= Flags;
        return this;
    }
    // Each call builds a fresh list from OwnLines; with flag 0x1000 they follow the note line in
    // the legend.
    std::unique_ptr<rtl::TStringList> GetLegendLines() override {
        auto lines = std::make_unique<rtl::TStringList>();
        for (const std::string& l : OwnLines) lines->Add(l);
        return lines;
    }
    // Copies the opened cursor from its current row to Eof into DS, one ID_TRN per row; Filled
    // counts the calls so a test can see one fill per Execute.
    void FillData() override {
        ++Filled;
        db::TField* id = SP_Rows->FieldByName("ID_TRN");
        for (; !SP_Rows->Eof(); SP_Rows->Next()) DS->AppendRecord({id->GetAsFloat()});
    }

protected:
    // The base's components come first, so DS exists before the ID_TRN field is defined that
    // FillData appends into.
    void CreateFormComponents() override {
        TEXLBaseRuvRep_OthersCards::CreateFormComponents();
        DS->FieldDefs().Add("ID_TRN", db::TFieldType::ftFloat);
        ExlRep = vcl::Create<xl::TEXLReport>(this);
        ExlRep->SetName("ExlRep");
        SP_Rows = vcl::Create<ora::TOraStoredProc>(this);
        SP_Rows->SetName("SP_Rows");
        SP_Rows->SetStoredProcName("XXX.TEST_PACK.PERIOD_ROWS");
    }
};

// The card window as far as the reports see it: a form of that class with the controls
// they read by name.
class TFrm_Cards : public vcl::TForm {
    // The class must carry this name: GetMainForm asserts that its owner is a TFrm_Cards, as the
    // messages checked below show.
    RTL_DECLARE_CLASS(TFrm_Cards)
public:
    using vcl::TForm::TForm;
};
RTL_DEFINE_CLASS(TFrm_Cards, vcl::TForm)

void RegisterPeriodRows(ora::TOraSession& s) {
    // A fake RUV procedure with only the two date inputs and a cursor output, so the base must
    // find the period parameters by those names.
    s.RegisterProcedure({"RUV",
                         "TEST_PACK.PERIOD_ROWS",
                         {{"P_DATE_BEGIN", ora::TOraDataType::Date, ora::TParamType::ptInput, ""},
                          {"P_DATE_END", ora::TOraDataType::Date, ora::TParamType::ptInput, ""},
                          {"DATASET", ora::TOraDataType::Cursor, ora::TParamType::ptOutput, ""}},
                         [](ora::TCallContext& c) {
                             // The cursor holds the servicing ids with DATEOF in the closed range,
                             // the dates bound as day numbers. For 1 March to 31 March + 0.99999,
                             // every servicing of March is in it.
                             c.SetCursor("DATASET", {"SELECT ID_TRN FROM SERVICING WHERE DATEOF >= ?1 AND DATEOF <= ?2 ORDER BY ID_TRN",
                                                     {c.ArgFloat("P_DATE_BEGIN"), c.ArgFloat("P_DATE_END")},
                                                     {}});
                         }});
}

class CardReportBasesTest : public ::testing::Test {
protected:
    // Each test gets its own session with the period procedure already registered.
    void SetUp() override {
        session = reporttest::Session(owner.c);
        RegisterPeriodRows(*session);
    }
    // Without a session, the module uses the fixture's. The owner may be null or a window; the
    // module is named CardReport in both cases.
    TModulePtr<TTestCardReport> Make(vcl::TComponent* own = nullptr, ora::TOraSession* s = nullptr) {
        TModulePtr<TTestCardReport> dm(vcl::Create<TTestCardReport>(own, s ? s : session, "RUV"));
        dm->SetName("CardReport");
        return dm;
    }
    // Legend entries are SummaryDataInfo1 to SummaryDataInfo12 in the report's dictionary.
    std::string Legend(TTestCardReport& dm, int n) { return dm.ExlRep->Dictionary().FieldByName("SummaryDataInfo" + std::to_string(n))->Value; }

    vcl::TScriptedUI ui;
    reporttest::TOwner owner;
    ora::TOraSession* session = nullptr;
};

TEST_F(CardReportBasesTest, TheTemplateComesFromTheServerSettingOrBesideTheProgram) {
    // The demo database is copied so that changing its PARAMS rows cannot touch other tests.
    TTempFolder dir;
    const std::string file = reporttest::DemoCopy(dir);
    ora::TOraSession* s = reporttest::Session(owner.c, file);
    {
        auto dm = Make(nullptr, s);
        ASSERT_TRUE(dm->ParamDM);
        ASSERT_NE(dm->TemplateFolderParam, nullptr);
        // Without a server setting, the template is RUV_CardRep.xlsx in ReportTemplates beside the
        // program.
        EXPECT_EQ(dm->ExlRep->Template, rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + "ReportTemplates/RUV_CardRep.xlsx");
        EXPECT_EQ(dm->ExlRep->TemplSheet, "TrnDetail_Flat");
    }
    reporttest::Exec(s, "UPDATE PARAMS SET VALUE = '" + dir.Path() + "tpl' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    EXPECT_EQ(Make(nullptr, s)->ExlRep->Template, dir.Path() + "tpl/RUV_CardRep.xlsx");
    // A value typed with blanks around it, or relative: trimmed, and beside the program
    // (wherever the console was started from).
    reporttest::Exec(s,
                     "UPDATE PARAMS SET VALUE = '  " + dir.Path() + "tpl  ' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    EXPECT_EQ(Make(nullptr, s)->ExlRep->Template, dir.Path() + "tpl/RUV_CardRep.xlsx");
    reporttest::Exec(s, "UPDATE PARAMS SET VALUE = ' site/templates ' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    EXPECT_EQ(Make(nullptr, s)->ExlRep->Template,
              rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + "site/templates/RUV_CardRep.xlsx");
    // With the setting's row gone, the parameter is null and the template falls back to the folder
    // beside the program.
    reporttest::Exec(s, "DELETE FROM PARAMS WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    auto without = Make(nullptr, s);
    EXPECT_EQ(without->TemplateFolderParam, nullptr);
    EXPECT_EQ(without->ExlRep->Template, rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + "ReportTemplates/RUV_CardRep.xlsx");
}

TEST_F(CardReportBasesTest, TheDictionaryHasTheLegendEntriesAndASecondDateCaption) {
    auto dm = Make();
    xl::TEXLReportDictionary& d = dm->ExlRep->Dictionary();
    int dateCaptions = 0;
    // DateCaption must appear twice in the dictionary, so the entries are counted by name rather
    // than found once.
    for (int i = 0; i < d.Count(); ++i) dateCaptions += d.Items(i)->Name == "DateCaption";
    EXPECT_EQ(dateCaptions, 2);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(Legend(*dm, n), "") << n;
    // Twelve legend entries exist and no thirteenth.
    EXPECT_EQ(d.FindField("SummaryDataInfo13"), nullptr);
}

TEST_F(CardReportBasesTest, LegendLinesFollowTheFlagsInTheirOrder) {
    struct TCase {
        std::uint16_t Flags;
        std::vector<std::string> Lines;
    };
    // Each case lists the expected entries in order. When any flag yields a line, the note heads
    // the list; flags 0 give an empty legend.
    const std::vector<TCase> cases = {
        {0, {}},
        {0x0040, {rrstrNote, rrstrSymbols, rrstr_smb_POS}},
        {0x2000 | 0x0002, {rrstrNote, rrstr_fieldBonusMinusPlus, rrstr_smb_DscntAsOperationPart}},
        // The own emitent's mark is 1: the first sign line.
        {0x0001 | 0x0080, {rrstrNote, rrstr_smb_SignsOfValues5, rrstrSymbols, rrstr_smb_Client}},
        {0x0800, {rrstrNote, rrstrSymbols, rrstr_smb_CardGroup, rrstr_SubGroupCardNumberName}},
    };
    // A fresh module for each case, because SetLegendFlags ORs into LegendFlags and the flags of
    // one case would otherwise carry into the next.
    for (const TCase& c : cases) {
        auto dm = Make();
        dm->Flags = c.Flags;
        dm->Execute();
        for (int n = 1; n <= 12; ++n) {
            // Entries past the expected lines must stay empty.
            const std::string expected = n <= static_cast<int>(c.Lines.size()) ? c.Lines[static_cast<std::size_t>(n - 1)] : "";
            EXPECT_EQ(Legend(*dm, n), expected) << "flags " << c.Flags << " line " << n;
        }
    }
}

TEST_F(CardReportBasesTest, ALegendLongerThanTheEntriesEndsInTheLastOne) {
    auto dm = Make();
    dm->Flags = 0x1000;
    for (int i = 1; i <= 13; ++i) dm->OwnLines.push_back("line " + std::to_string(i));
    dm->Execute();
    EXPECT_EQ(Legend(*dm, 1), std::string(rrstrNote));
    EXPECT_EQ(Legend(*dm, 2), "line 1");
    EXPECT_EQ(Legend(*dm, 12), "line 11\nline 12\nline 13");
}

TEST_F(CardReportBasesTest, ExecuteGivesThePeriodToTheProcedureAndFillsAFreshDataSet) {
    auto dm = Make();
    // The end is 31 March plus 0.99999 of a day, so the range reaches almost to midnight.
    const rtl::TDateTime begin = rtl::EncodeDate(2025, 3, 1), end = rtl::TDateTime(rtl::EncodeDate(2025, 3, 31).Value() + 0.99999);
    dm->SetPeriod(begin, end);
    dm->Execute();
    EXPECT_EQ(dm->SP_Rows->ParamByName("P_DATE_BEGIN").AsDateTime().Value(), begin.Value());
    EXPECT_EQ(dm->SP_Rows->ParamByName("P_DATE_END").AsDateTime().Value(), end.Value());
    // The count uses the same closed range as the fake procedure, so it must equal the rows
    // FillData appended.
    const long long rows = reporttest::Count(
        session, "SELECT count(*) FROM SERVICING WHERE DATEOF >= " + std::to_string(begin.Value()) + " AND DATEOF <= " + std::to_string(end.Value()));
    ASSERT_GT(rows, 0);
    EXPECT_EQ(dm->DS->RecordCount(), rows);
    EXPECT_EQ(dm->Filled, 1);
    // A second run starts from an empty data set.
    dm->Execute();
    // The count is the same after the second run, not doubled, so DS is emptied before each fill.
    EXPECT_EQ(dm->DS->RecordCount(), rows);
}

TEST_F(CardReportBasesTest, OptionsComeFromTheCardWindowOrFromTheParameterSet) {
    TMyParams params;
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus0")->SetAsBoolean(true);
    params.CreateParam(ptFloat, "numedtDscntRangeE12")->SetValue(42.5);
    // Without a window, the options come from Params: an absent boolean reads false, and an absent
    // number gives the default passed in.
    auto windowless = Make();
    windowless->Params = &params;
    EXPECT_TRUE(windowless->WindowChecked("chkRealizedTurnoverBonus0"));
    EXPECT_FALSE(windowless->WindowChecked("ChBoxClientDetail1"));
    EXPECT_EQ(windowless->WindowNumber("numedtDscntRangeE12", 100), 42.5);
    EXPECT_EQ(windowless->WindowNumber("numedtDscntRangeB12", 0), 0);
    // With no TFrm_Cards owner, GetMainForm fails an assertion that names the method and its unit.
    try {
        windowless->GetMainForm();
        ADD_FAILURE() << "no assertion";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TEXLBaseRuvRep_Others.GetMainForm: Owner<>TFrm_Cards");
        EXPECT_EQ(e.Unit(), "R_Cards/uEXLBaseRuvRepCardsOthers");
    }

    // The window carries controls named like the options, so the module finds them by name.
    auto* window = vcl::Create<TFrm_Cards>(owner.c);
    auto* box = vcl::Create<vcl::TCheckBox>(window);
    box->SetName("chkRealizedTurnoverBonus0");
    auto* edit = vcl::Create<yma::TNumberEdit>(window);
    edit->SetName("numedtDscntRangeE12");
    edit->SetMaxValue(100);
    edit->SetValue(7);
    auto dm = Make(window);
    // The check box starts unchecked and reads false although the set holds true: the window's
    // control is asked first.
    dm->Params = &params;  // the window's controls win over the set
    EXPECT_EQ(dm->GetMainForm(), window);
    EXPECT_FALSE(dm->WindowChecked("chkRealizedTurnoverBonus0"));
    box->SetChecked(true);
    EXPECT_TRUE(dm->WindowChecked("chkRealizedTurnoverBonus0"));
    EXPECT_EQ(dm->WindowNumber("numedtDscntRangeE12", 100), 7);
    // A name with no control in the window throws, unlike an absent name in the parameter set.
    EXPECT_THROW(dm->WindowChecked("NoSuchBox"), rtl::Exception);
    // The module is freed while its owner window still exists.
    dm.reset();  // the module goes before its owner window
}

// The card register's base: the period, and for an item its card number, into the
// parameters its procedure has; the window alone may own it.
class TTestRegisterReport : public TEXLBaseRuvRep_Card {
public:
    using TEXLBaseRuvRep_Card::TEXLBaseRuvRep_Card;
    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_Card = nullptr;
    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseRuvRep_Card::AfterCreate();
        // Count mode off means a single pass over all cards, so no card number is written into
        // P_GRAPH_NUM.
        SetCountMode(false);
    }
    ora::TOraDataSet* GetMainQuery() override { return SP_Card; }

protected:
    void CreateFormComponents() override {
        TEXLBaseRuvRep_Card::CreateFormComponents();
        DS->FieldDefs().Add("ID_TRN", db::TFieldType::ftFloat);
        ExlRep = vcl::Create<xl::TEXLReport>(this);
        SP_Card = vcl::Create<ora::TOraStoredProc>(this);
        SP_Card->SetName("SP_Card");
        SP_Card->SetStoredProcName("XXX.TEST_PACK.CARD_ROWS");
    }
};

TEST_F(CardReportBasesTest, TheRegisterBaseSetsThePeriodAndTheCardNumber) {
    // These parameter names differ from the other procedure's; the register base has to fill the
    // period and the card number into these.
    session->RegisterProcedure({"RUV",
                                "TEST_PACK.CARD_ROWS",
                                {{"P_DATE_OF_START", ora::TOraDataType::Date, ora::TParamType::ptInput, ""},
                                 {"PDATEOFEND", ora::TOraDataType::Date, ora::TParamType::ptInput, ""},
                                 {"P_GRAPH_NUM", ora::TOraDataType::Float, ora::TParamType::ptInput, ""},
                                 {"DATASET", ora::TOraDataType::Cursor, ora::TParamType::ptOutput, ""}},
                                [](ora::TCallContext& c) { c.SetCursor("DATASET", {"SELECT 1 AS ID_TRN", {}, {}}); }});
    TModulePtr<TTestRegisterReport> dm(vcl::Create<TTestRegisterReport>(nullptr, session, "RUV"));
    EXPECT_EQ(dm->ExlRep->Template, rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + "ReportTemplates/RUV_CardRep.xlsx");
    dm->SetPeriod(rtl::EncodeDate(2025, 3, 1), rtl::EncodeDate(2025, 3, 31));
    dm->Execute();
    EXPECT_EQ(dm->SP_Card->ParamByName("P_DATE_OF_START").AsDateTime().Value(), rtl::EncodeDate(2025, 3, 1).Value());
    EXPECT_EQ(dm->SP_Card->ParamByName("PDATEOFEND").AsDateTime().Value(), rtl::EncodeDate(2025, 3, 31).Value());
    EXPECT_TRUE(dm->SP_Card->ParamByName("P_GRAPH_NUM").IsNull());  // one pass: no card
    // The item's first ID element is the card number, and PrepareQuery carries it into
    // P_GRAPH_NUM.
    TDBItem card(rtl::VarArrayOf({7826010000000005.0}), "карта: 7826010000000005");
    dm->PrepareQuery(&card);
    EXPECT_EQ(dm->SP_Card->ParamByName("P_GRAPH_NUM").AsFloat(), 7826010000000005.0);
    try {
        dm->GetMainForm();
        ADD_FAILURE() << "no assertion";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TEXLBaseRuvRep_Card.GetMainForm: Owner<>TFrm_Cards");
        EXPECT_EQ(e.Unit(), "R_Cards/uEXLBaseRuvRep_Card");
    }
}

TEST_F(CardReportBasesTest, CardItemsTakeTheirColumnsByNameWhateverTheOrder) {
    auto* cards = vcl::Create<db::TClientDataSet>(owner.c);
    // Nine card columns and no group columns. CARRIER, RUV_TYPE and RUV_TYPE_NAME are strings of
    // 40; the others are floats.
    for (const char* name : {"CARRIER", "NAME", "RUV_TYPE", "CLIENT_ID", "RUV_TYPE_NAME", "MAX_BONUS", "CURRENT_BONUS",
                             "OLD_BONUS", "DISCONT_PERCENT"}) {
        const std::string n = name;
        const bool text = n == "CARRIER" || n == "RUV_TYPE" || n == "RUV_TYPE_NAME";
        cards->FieldDefs().Add(n, text ? db::TFieldType::ftString : db::TFieldType::ftFloat, text ? 40 : 0);
    }
    cards->CreateDataSet();
    // Values in field order: carrier, card number, type, client, type name, max, current and old
    // bonus, discount.
    cards->AppendRecord({"Иванов И. И.", 7826010000000017.0, "3", 41.0, "Золотая", 20000.0, 125.5, 80.0, 3.0});
    std::unique_ptr<TDBItem> item(CardItemOfFields(cards));
    // The ID always has eleven elements in a fixed order whatever the columns. With no group
    // columns, element 5 is -1 and element 6 is empty.
    ASSERT_EQ(item->ID.ArrayLength(), 11u);
    const auto& id = item->ID.Items();
    EXPECT_EQ(id[0].AsDouble(), 7826010000000017.0);
    EXPECT_EQ(id[1].AsDouble(), 41.0);
    EXPECT_EQ(id[2].AsString(), "Иванов И. И.");
    EXPECT_EQ(id[3].AsString(), "3");
    EXPECT_EQ(id[4].AsString(), "Золотая");
    EXPECT_EQ(id[5].AsDouble(), -1.0);
    EXPECT_EQ(id[6].AsString(), "");
    EXPECT_EQ(id[8].AsDouble(), 125.5);
    EXPECT_EQ(id[10].AsDouble(), 3.0);
    // Every digit of the card number, not the fifteen the platform shows.
    EXPECT_EQ(item->Name, "карта: 7826010000000017");
    // CardFieldNames lists the cached column names in ID order; here position 5 is empty because
    // this data set has no ID_GROUP.
    EXPECT_EQ(CardFieldNames().Strings(0), "NAME");
    EXPECT_EQ(CardFieldNames().Strings(5), "");

    // The items of a card group: other columns, other order, with the group.
    auto* items = vcl::Create<db::TClientDataSet>(owner.c);
    items->FieldDefs().Add("ID_GROUP", db::TFieldType::ftFloat);
    items->FieldDefs().Add("GROUP_NAME", db::TFieldType::ftString, 40);
    for (const char* name : {"DISCONT_PERCENT", "OLD_BONUS", "CURRENT_BONUS", "MAX_BONUS", "NAME", "CLIENT_ID"})
        items->FieldDefs().Add(name, db::TFieldType::ftFloat);
    for (const char* name : {"RUV_TYPE_NAME", "RUV_TYPE", "CARRIER"}) items->FieldDefs().Add(name, db::TFieldType::ftString, 40);
    items->CreateDataSet();
    // In field order: group 5 and its name, discount 2, old bonus 10, current 50, max 5000, card
    // number, client 8, type name, type, carrier.
    items->AppendRecord({5.0, "Автопарк", 2.0, 10.0, 50.0, 5000.0, 7826010000000020.0, 8.0, "Стандарт", "1", "Петров"});
    item.reset(CardItemOfFields(items));
    const auto& g = item->ID.Items();
    EXPECT_EQ(g[0].AsDouble(), 7826010000000020.0);
    EXPECT_EQ(g[1].AsDouble(), 8.0);
    EXPECT_EQ(g[2].AsString(), "Петров");
    EXPECT_EQ(g[5].AsDouble(), 5.0);
    EXPECT_EQ(g[6].AsString(), "Автопарк");
    EXPECT_EQ(g[7].AsDouble(), 5000.0);
    EXPECT_EQ(g[10].AsDouble(), 2.0);
    // The cached names now follow the last data set, which has the group column.
    EXPECT_EQ(CardFieldNames().Strings(5), "ID_GROUP");
    // Back to the first data set: its own positions again.
    item.reset(CardItemOfFields(cards));
    EXPECT_EQ(item->ID.Items()[2].AsString(), "Иванов И. И.");

    // A data set whose only card column is NAME cannot have its fields cached, so caching throws.
    auto* broken = vcl::Create<db::TClientDataSet>(owner.c);
    broken->FieldDefs().Add("NAME", db::TFieldType::ftFloat);
    broken->CreateDataSet();
    broken->AppendRecord({1.0});
    EXPECT_THROW(CacheCardFields(broken), std::exception);
}

TEST_F(CardReportBasesTest, TelephoneNumbersAreLaidOutBehindTheirLabel) {
    // The layout, traced through the cases: the digits are right-aligned to at least eleven places
    // with spaces, then the first four go in brackets, three follow, and the rest come after a
    // dash. For example, "1234567890" becomes " 1234567890", that is "( 123) 456-7890". Longer
    // numbers keep all their trailing digits after the dash, and an empty number gives no label at
    // all.
    const std::string label = TranslateAplText(rstr_ShortTelephone) + ":";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"1234567890", label + "( 123) 456-7890;"},
        {"81234567890", label + "(8123) 456-7890;"},
        {"812345678901234", label + "(8123) 456-78901234;"},
        {"12", label + "(    )    -  12;"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FormatPhone(in), out) << in;
}

}  // namespace
