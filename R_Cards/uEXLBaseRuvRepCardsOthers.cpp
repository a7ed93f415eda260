#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "rtl/Exceptions.h"
#include "vcl/StdCtrls.h"
#include "ymacomp/NumberEdit.h"

RTL_DEFINE_CLASS(TEXLBaseRuvRep_OthersCards, TEXLBaseTXComReport_Ruv)

namespace {
constexpr const char* kUnit = "R_Cards/uEXLBaseRuvRepCardsOthers";
}

TEXLBaseRuvRep_OthersCards::~TEXLBaseRuvRep_OthersCards() = default;

void TEXLBaseRuvRep_OthersCards::CreateFormComponents() {
    TEXLBaseTXComReport_Ruv::CreateFormComponents();
    DS = vcl::Create<db::TClientDataSet>(this);
    DS->SetName("DS");
}

void TEXLBaseRuvRep_OthersCards::AfterCreate() {
    TEXLBaseTXComReport_Ruv::AfterCreate();
    SetTemplateFileName(kCardReportTemplate);
    EXLReport->Dictionary().AddField("DateCaption");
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

void TEXLBaseRuvRep_OthersCards::Execute() {
    TEXLBaseTXComReport_Ruv::Execute();
    DS->Close();
    DS->CreateDataSet();
    SetCountMode(false);
    RunData();
}

vcl::TComponent* TEXLBaseRuvRep_OthersCards::GetMainForm() const {
    rtl::Assert(IsCardWindow(Owner()), "TEXLBaseRuvRep_Others.GetMainForm: Owner<>TFrm_Cards", kUnit, __LINE__);
    return Owner();
}

bool TEXLBaseRuvRep_OthersCards::WindowChecked(const std::string& control) const {
    if (IsCardWindow(Owner())) {
        auto* box = dynamic_cast<vcl::TCheckBox*>(GetMainForm()->FindComponent(control));
        if (!box) throw rtl::Exception(Name() + ": the card window has no check box " + control);
        return box->Checked();
    }
    TMyParam* p = Params ? Params->FindParam(control) : nullptr;
    return p && p->AsBoolean();
}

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

std::vector<db::TField*> CursorFields(db::TDataSet* cursor, std::initializer_list<const char*> names) {
    std::vector<db::TField*> fields;
    fields.reserve(names.size());
    for (const char* name : names) fields.push_back(cursor->FieldByName(name));
    return fields;
}

rtl::Variant NumberOf(const db::TField* field) { return field->GetAsFloat(); }
rtl::Variant TextOf(const db::TField* field) { return field->GetAsString(); }
rtl::Variant DateOf(const db::TField* field) { return field->GetAsDateTime(); }
