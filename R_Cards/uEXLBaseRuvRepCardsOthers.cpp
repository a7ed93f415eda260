/*
 * Serves as the base of the card reports other than the register. DS is made with the form's
 * components, and a report may also make one workbook component for a sheet with
 * CreateSheetReport; that component and its sheet name are kept until AfterCreate binds them to
 * the module and to DS. Each run re-makes DS empty, the inherited query hooks are followed by
 * SetQueryParams and FillData, and Execute ends with RunData. The Window readers take an option
 * from the card window's control when that window owns the module, and otherwise from Params under
 * the control's name.
 */
#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "xl/EXLRangeFunctions.h"
#include "ymacomp/NumberEdit.h"

RTL_DEFINE_CLASS(TEXLBaseRuvRep_OthersCards, TEXLBaseTXComReport_Ruv)

namespace {
constexpr const char* kEXLBaseRuvRepCardsOthersUnit = "R_Cards/uEXLBaseRuvRepCardsOthers";
}

TEXLBaseRuvRep_OthersCards::~TEXLBaseRuvRep_OthersCards() = default;

// DS is created after the inherited components and is owned by the module, so it outlives every
// run and is only closed and re-made by Execute.
void TEXLBaseRuvRep_OthersCards::CreateFormComponents() {
    TEXLBaseTXComReport_Ruv::CreateFormComponents();
    DS = vcl::Create<db::TClientDataSet>(this);
    DS->SetName("DS");
}

xl::TEXLReport* TEXLBaseRuvRep_OthersCards::CreateExlRep() {
    auto* rep = vcl::Create<xl::TEXLReport>(this);
    rep->SetName("ExlRep");
    rep->Template = kCardReportTemplate;
    return rep;
}

// Bands are added in the given order; one with a GroupField becomes a group header with its footer
// rows, any other a band of its Type. For example, Group("ID", "A9:J9", "A10:J10") adds a group on
// ID with that footer.
xl::TEXLReport* TEXLBaseRuvRep_OthersCards::CreateSheetReport(const std::string& sheet,
                                                              std::initializer_list<TSheetBand> bands,
                                                              const std::string& name) {
    xl::TEXLReport* rep = CreateExlRep();
    rep->SetName(name);
    for (const TSheetBand& b : bands) {
        if (b.GroupField)
            rep->Bands().AddGroup(b.GroupField, b.Range, b.FooterRange);
        else
            rep->Bands().AddBand(b.Type, b.Range);
    }
    // The component and sheet are only noted here, because TemplSheet can be set only after the
    // inherited initialisation in AfterCreate; a second call replaces the first, so only the last
    // sheet report is wired up.
    sheetReport_ = rep;
    sheet_ = sheet;
    return rep;
}

ora::TOraStoredProc* TEXLBaseRuvRep_OthersCards::CreateFormProc(const std::string& name, const std::string& storedProcName) {
    auto* proc = vcl::Create<ora::TOraStoredProc>(this);
    proc->SetName(name);
    proc->SetStoredProcName(storedProcName);
    return proc;
}

void TEXLBaseRuvRep_OthersCards::AfterCreate() {
    // The base's initialisation asserts that the workbook component is set.
    if (sheetReport_) {
        // An EXLReport the concrete report set already is kept, yet the sheet report still gets DS
        // and, later, its sheet.
        if (!EXLReport) EXLReport = sheetReport_;
        sheetReport_->DataSet = DS;
    }
    TEXLBaseTXComReport_Ruv::AfterCreate();
    SetTemplateFileName(kCardReportTemplate);
    EXLReport->Dictionary().AddField("DateCaption");
    if (sheetReport_) sheetReport_->TemplSheet = sheet_;
}

void TEXLBaseRuvRep_OthersCards::PrepareQuery(TDBItem* item) {
    TEXLBaseTXComReport_Ruv::PrepareQuery(item);
    SetQueryParams();
}

void TEXLBaseRuvRep_OthersCards::SetQueryParams() { SetPeriodParams(GetMainQuery(), PeriodBegin, PeriodEnd); }

void TEXLBaseRuvRep_OthersCards::ProcessQuery(TDBItem* item) {
    TEXLBaseTXComReport_Ruv::ProcessQuery(item);
    FillData();
}

// DS is closed before CreateDataSet so each run starts from an empty data set with the declared
// fields; the count mode is set off before RunData, whose default is RunCount.
void TEXLBaseRuvRep_OthersCards::Execute() {
    TEXLBaseTXComReport_Ruv::Execute();
    DS->Close();
    DS->CreateDataSet();
    SetCountMode(false);
    RunData();
}

vcl::TComponent* TEXLBaseRuvRep_OthersCards::GetMainForm() const {
    rtl::Assert(IsCardWindow(Owner()), "TEXLBaseRuvRep_Others.GetMainForm: Owner<>TFrm_Cards", kEXLBaseRuvRepCardsOthersUnit, __LINE__);
    return Owner();
}

// A component of that name that is not a check box fails as if it were missing. Without the
// window, a missing Params or a missing parameter reads as unticked.
bool TEXLBaseRuvRep_OthersCards::WindowChecked(const std::string& control) const {
    if (IsCardWindow(Owner())) {
        auto* box = dynamic_cast<vcl::TCheckBox*>(GetMainForm()->FindComponent(control));
        if (!box) throw rtl::Exception(Name() + ": the card window has no check box " + control);
        return box->Checked();
    }
    TMyParam* p = Params ? Params->FindParam(control) : nullptr;
    return p && p->AsBoolean();
}

// Both a missing parameter and a null one give the default; a present one is converted to a
// floating-point value.
double TEXLBaseRuvRep_OthersCards::WindowNumber(const std::string& control, double defaultValue) const {
    if (IsCardWindow(Owner())) {
        auto* edit = dynamic_cast<yma::TNumberEdit*>(GetMainForm()->FindComponent(control));
        if (!edit) throw rtl::Exception(Name() + ": the card window has no number edit " + control);
        return edit->Value();
    }
    TMyParam* p = Params ? Params->FindParam(control) : nullptr;
    if (!p || p->IsNull()) return defaultValue;
    return p->GetValue().AsDouble();
}

// The window's -1 for no selection is returned as is, not replaced by the default.
int TEXLBaseRuvRep_OthersCards::WindowItemIndex(const std::string& control, int defaultValue) const {
    if (IsCardWindow(Owner())) {
        auto* group = dynamic_cast<vcl::TRadioGroup*>(GetMainForm()->FindComponent(control));
        if (!group) throw rtl::Exception(Name() + ": the card window has no radio group " + control);
        return group->ItemIndex();
    }
    TMyParam* p = Params ? Params->FindParam(control) : nullptr;
    if (!p || p->IsNull()) return defaultValue;
    return p->AsInteger();
}

// Does nothing without a workbook component or its template sheet; the cell text is split into its
// row and column, e.g. "K14" into row 14 and column K.
void TEXLBaseRuvRep_OthersCards::ClearTemplateCell(const std::string& cell) {
    if (xl::TSheet* sheet = EXLReport ? EXLReport->TemplateSheet() : nullptr)
        sheet->ClearValue(xl::EXLReportGetRangeRow(cell), xl::EXLReportGetRangeColumn(cell));
}

// The field's owner is the data set's owner, not the data set. A size is set only when positive,
// so 0 keeps the type's own size, and the field joins the data set only after its name, size and
// required flag are set.
db::TField* DeclareField(db::TDataSet* dataSet, db::TFieldType type, const std::string& name, int size, bool required) {
    db::TField* f = db::CreateFieldOfType(type, dataSet->Owner());
    f->SetFieldName(name);
    if (size > 0) f->SetSize(size);
    f->SetRequired(required);
    f->SetDataSet(dataSet);
    return f;
}

// Each reads through the field's typed getter, which gives the null readings the header lists.
rtl::Variant NumberOf(const db::TField* field) { return field->GetAsFloat(); }
rtl::Variant TextOf(const db::TField* field) { return field->GetAsString(); }
rtl::Variant DateOf(const db::TField* field) { return field->GetAsDateTime(); }
