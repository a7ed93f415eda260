#include "VURovavu/RUV_FormReposit/uEXLBaseTXComReport_Ruv.h"

#include "ComUnits/uParams.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomrepresources.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <vector>

RTL_DEFINE_CLASS(TEXLBaseTXComReport_Ruv, TEXLBaseVostelReport)

namespace {
constexpr const char* kEXLBaseTXComReportRuvUnit = "VURovavu/RUV_FormReposit/uEXLBaseTXComReport_Ruv";
}

TEXLBaseTXComReport_Ruv::~TEXLBaseTXComReport_Ruv() = default;

void TEXLBaseTXComReport_Ruv::DataModuleCreate(rtl::TObject* sender) {
    ParamDM = GetIntParamDM(Session, Shema);
    TemplateFolderParam = ParamDM->GetParams().FindParam("COM_SETTINGS&RepTmpltFldr");
    TEXLBaseVostelReport::DataModuleCreate(sender);
}

std::string TEXLBaseTXComReport_Ruv::GetTemplateFolder() {
    // The parameter exists with an empty value where the site keeps the templates beside
    // the program. A relative folder is one beside the program too: the folder the console
    // happened to be started from must not decide which templates a report takes.
    const std::string folder = TemplateFolderParam ? rtl::Trim(TemplateFolderParam->AsString()) : std::string();
    if (folder.empty()) return TEXLBaseVostelReport::GetTemplateFolder();
    if (folder.front() == rtl::PathDelim) return folder;
    return rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + folder;
}

void TEXLBaseTXComReport_Ruv::AfterCreate() {
    TEXLBaseVostelReport::AfterCreate();
    for (int n = 1; n <= kLegendEntries; ++n) AddFieldToDict("SummaryDataInfo" + std::to_string(n), "");
    OnPrepareQuery = TItemQueryEvent(this, &TEXLBaseTXComReport_Ruv::PrepareQueryHandler);
    OnProcessQuery = TItemQueryEvent(this, &TEXLBaseTXComReport_Ruv::ProcessQueryHandler);
}

const rtl::TMetaClass& TEXLBaseTXComReport_Ruv::MainQueryClass() const { return ora::TOraStoredProc::StaticClass(); }

TMyParam& TEXLBaseTXComReport_Ruv::ReportParam(const std::string& name) const {
    rtl::Assert(Params != nullptr, "TEXLBaseTXComReport_Ruv.ReportParam: Params = nil", kEXLBaseTXComReportRuvUnit, __LINE__);
    return *Params->ParamByName(name);
}

void TEXLBaseTXComReport_Ruv::Execute() {
    ReadParams();
    TEXLBaseVostelReport::Execute();
}

void TEXLBaseTXComReport_Ruv::PrepareExecute() {
    TEXLBaseVostelReport::PrepareExecute();
    SetLegendFlags();
    std::vector<std::string> lines;
    const std::uint16_t f = LegendFlags;
    if (f) lines.push_back(rrstrNote);
    if (f & legend::SignsOfValues) lines.push_back(EmitentMark != 0 ? rrstr_smb_SignsOfValues5 : rrstr_smb_SignsOfValues6);
    if (f & legend::BonusSigns) lines.push_back(rrstr_fieldBonusMinusPlus);
    if (f & legend::DiscountInAmount) lines.push_back(rrstr_smb_DscntAsOperationPart);
    if (f & legend::POSGroupTotals) lines.push_back(rrstr_smb_TotalDatasOfPOSInGroup);
    if (f & 0x0FF8) lines.push_back(rrstrSymbols);
    if (f & legend::Emitent) lines.push_back(rrstr_smb_Emitent);
    if (f & legend::FilialOfEmitent) lines.push_back(rrstr_smb_FilialOfEmitent);
    if (f & legend::POSGroup) lines.push_back(rrstr_smb_POSGroup);
    if (f & legend::POS) lines.push_back(rrstr_smb_POS);
    if (f & legend::Client) lines.push_back(rrstr_smb_Client);
    if (f & legend::Personal) lines.push_back(rrstr_smb_Personal);
    if (f & legend::EmitentGroup) lines.push_back(rrstr_smb_EmitentGroup);
    if (f & legend::POSOfTerminal) lines.push_back(rrstr_smb_POSOfTerminal);
    if (f & legend::CardGroup) {
        lines.push_back(rrstr_smb_CardGroup);
        lines.push_back(rrstr_SubGroupCardNumberName);
    }
    if (f & legend::OwnLines) {
        std::unique_ptr<rtl::TStringList> own = GetLegendLines();
        for (int i = 0; i < own->Count(); ++i) lines.push_back(own->Strings(i));
    }
    // The dictionary has twelve legend entries; lines beyond them join the last one, so
    // no line is lost. Entries after the last line keep their values: a report may have
    // written its own lines there (ReadParams runs first).
    const int written = std::min(static_cast<int>(lines.size()), kLegendEntries);
    for (int n = 1; n <= written; ++n) {
        std::string text = lines[static_cast<std::size_t>(n - 1)];
        if (n == kLegendEntries)
            for (std::size_t k = kLegendEntries; k < lines.size(); ++k) text += "\n" + lines[k];
        AddFieldToDict("SummaryDataInfo" + std::to_string(n), text);
    }
}
