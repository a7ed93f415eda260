/*
 * Adds a report format choice to the decorated main window: a popup on the report list offers two
 * radio items. The workstation setting decides at creation whether the choice is offered, fixed to
 * QuickReport, or left at Excel. SelectFormat keeps the format, the checked item, the captions,
 * the descriptions and the format names in step. FormReport dispatches on the format to two
 * methods that here return no report and show a message. The window also fills its mail settings
 * from the parameter module and creates and frees its data module.
 */
#include "VURovavu/RUV_FormReposit/uDecoratedMainBaseForm_RUV.h"

#include "ComUnits/uINIConfig.h"
#include "dbform/DMParams.h"
#include "rtl/IniFile.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"

RTL_DEFINE_CLASS(TDecoratedMainBaseForm_RUV, TDecoratedMainBaseForm_1)

std::string BaseReportSetting() {
    // The workstation's settings file, opened once for the process.
    static rtl::TIniFile settings = INIConfig().File();
    // A missing key reads "EXL"; surrounding spaces are trimmed, and case is left for the caller
    // to fold.
    return rtl::Trim(settings.ReadString("RUV_LOCAL_SETTINGS", "BASE_REPORT", "EXL"));
}

TDecoratedMainBaseForm_RUV::TDecoratedMainBaseForm_RUV(const std::string& accessMode, TServiceHost* host,
                                                       const std::string& serviceGUID, const std::string& iconName)
    : TDecoratedMainBaseForm_1(accessMode, host, serviceGUID, iconName) {}

TDecoratedMainBaseForm_RUV::~TDecoratedMainBaseForm_RUV() = default;

void TDecoratedMainBaseForm_RUV::CreateFormComponents() {
    TDecoratedMainBaseForm_1::CreateFormComponents();
    PopupMenu_RepFormat = new vcl::TPopupMenu(this);
    PopupMenu_RepFormat->SetName("PopupMenu_RepFormat");
    // Each tuple holds the field to receive the new item, the item's name and its caption; the
    // pointer lets one loop set both QRP1 and EXL1.
    for (auto [target, name, caption] : {std::tuple{&QRP1, "QRP1", "QRP"}, std::tuple{&EXL1, "EXL1", "EXL"}}) {
        auto* item = new vcl::TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        // The radio style and the shared group index make the two items a single choice.
        item->SetGroupIndex(1);
        item->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_RUV::QRP_EXL_Click);
        PopupMenu_RepFormat->Items()->Add(item);
        *target = item;
    }
    RepItemBox->SetPopupMenu(PopupMenu_RepFormat);
    // The creation handler is bound here, so FormCreate runs when the window's creation event
    // fires.
    OnCreate = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_RUV::FormCreate);
}

void TDecoratedMainBaseForm_RUV::FormCreate(rtl::TObject* sender) {
    TDecoratedMainBaseForm_1::FormCreate(sender);
    // Excel is selected first, so every setting other than "QRP" leaves it in place.
    SelectFormat(TRepFormat::Excel);
    const std::string base = rtl::UpperCase(BaseReportSetting());
    // "QRP_EXL" keeps the popup so the user can switch. Any other value removes the popup and
    // fixes the format: "QRP" gives QuickReport, and anything else stays Excel. For example, "
    // exl" trims and upper-cases to "EXL", which fixes Excel.
    if (base == "QRP_EXL") return;
    RepItemBox->SetPopupMenu(nullptr);
    if (base == "QRP") SelectFormat(TRepFormat::QuickReport);
}

void TDecoratedMainBaseForm_RUV::SelectFormat(TRepFormat format) {
    RepFormat = format;
    const bool excel = format == TRepFormat::Excel;
    FormatName = excel ? "Excel" : "QuickReport";
    (excel ? EXL1 : QRP1)->SetChecked(true);
    SetReportCaptions(excel ? EXLCaptions : QRPCaptions);
    SetReportDescriptions(excel ? EXLDescriptions : QRPDescriptions);
    SetFormatNames(FormatName);
}

void TDecoratedMainBaseForm_RUV::QRP_EXL_Click(rtl::TObject* sender) {
    auto* clicked = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!clicked) return;
    // The clicked item takes the opposite of its state and the other item takes the opposite of
    // that. Clicking the unchecked QRP1 checks it and unchecks EXL1; clicking the checked EXL1
    // unchecks it and checks QRP1.
    const bool state = !clicked->Checked();
    for (vcl::TMenuItem* item : {QRP1, EXL1}) {
        if (item == clicked) continue;
        item->SetChecked(!state);
    }
    clicked->SetChecked(state);
    // The state of EXL1 alone decides the format.
    SelectFormat(EXL1->Checked() ? TRepFormat::Excel : TRepFormat::QuickReport);
}

void TDecoratedMainBaseForm_RUV::FormReport(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) {
    if (RepFormat == TRepFormat::Excel)
        FormReport_EXL(item, report);
    else
        FormReport_QRP(item, report);
}

void TDecoratedMainBaseForm_RUV::FormReport_EXL(TRepCaptionItem*, rtl::IPtr<IEXLReportDM>& report) {
    // Nulling the report tells the caller that no report was made.
    report = nullptr;
    ShowKindMessage(
        " TDecoratedMainBaseForm_RUV.FormReport_EXL:функция FormReport_EXL для отчетов EXL не переопределена!", 2);
}

void TDecoratedMainBaseForm_RUV::FormReport_QRP(TRepCaptionItem*, rtl::IPtr<IEXLReportDM>& report) {
    report = nullptr;
    ShowKindMessage(
        " TDecoratedMainBaseForm_RUV.FormReport_QRP:функция FormReport_QRP для отчетов QRP не переопределена!", 2);
}

TDMParam* TDecoratedMainBaseForm_RUV::GetDMParam(const std::string& name) {
    // Returns null while ParamDM is unset, that is, before CreateRuntimeComponents.
    return ParamDM ? ParamDM->GetDMParam(name) : nullptr;
}

void TDecoratedMainBaseForm_RUV::CreateRuntimeComponents() {
    // ParamDM is taken before the base's runtime setup; the data module is made after it, on the
    // Session and Shema that setup leaves.
    ParamDM = GetIntParamDM(GetSession(), GetShema());
    TDecoratedMainBaseForm_1::CreateRuntimeComponents();
    DataModule = vcl::Create<TRuv_DataModule>(this, Session, Shema);
}

void TDecoratedMainBaseForm_RUV::PrepareByEmail() {
    TDecoratedMainBaseForm_1::PrepareByEmail();
    // A missing parameter reads as empty text, and a missing flag as false, so an unset mail
    // option leaves its field empty.
    auto text = [this](const char* name) {
        TDMParam* p = GetDMParam(name);
        return p ? p->AsString() : std::string();
    };
    auto flag = [this](const char* name) {
        TDMParam* p = GetDMParam(name);
        return p && p->AsBoolean();
    };
    TSMTPConnectInfo& smtp = *SMTPInfo;
    smtp.Host = text("E-MAIL&Srv");
    TDMParam* port = GetDMParam("E-MAIL&Port");
    // A missing port reads as 0.
    smtp.Port = port ? static_cast<int>(port->AsInteger()) : 0;
    smtp.AuthRequired = flag("E-MAIL&ISPswrd");
    // User name and password are read only when authentication is required; otherwise they keep
    // whatever values they held.
    if (smtp.AuthRequired) {
        smtp.UserName = text("E-MAIL&Usr");
        smtp.Password = text("E-MAIL&Wrd");
    }
    smtp.MailerName = "Zentravox";
    TEMailMessageComInfo& from = *MessageComInfo;
    from.Charset = "Windows-1251";
    from.SenderAddress = text("E-MAIL&From");
    // USER_OF_EML selects the e-mail-specific sender name instead of the user's name; FIRM_OF_EML
    // does the same for the organisation.
    from.SenderName = flag("USER_OF_EML") ? text("EML_USER_NAME") : text("USER_NAME");
    from.SenderOrganisation = flag("FIRM_OF_EML") ? text("EML_FIRM_NAME") : text("FIRM_NAME");
    from.Flag = false;
    TEMailMessageToInfo& letter = *MessageToInfo;
    // Recipient and blind copy are left empty here.
    letter.Recipient.clear();
    letter.CopyTo = text("E-MAIL&Copy");
    letter.BlindCopyTo.clear();
    letter.Subject = text("E-MAIL&Sbct");
    letter.Body = text("E-MAIL&Txt");
}

void TDecoratedMainBaseForm_RUV::BeforeDestruction() {
    // The module clears the server lists it filled while the window is still whole.
    if (DataModule) {
        rtl::TObject::Free(DataModule);
        // Nulling the pointer makes the guard above skip a second free.
        DataModule = nullptr;
    }
    TDecoratedMainBaseForm_1::BeforeDestruction();
}
