// TDecoratedMainBaseForm_RUV: the report window of the card-processing customer, between
// the generic report window and the card window. It owns the window's list transfer
// module and parameter module, fills the e-mail records from the server's e-mail
// settings, and chooses the report format (the spreadsheet reports, or the older
// printed ones) that the frame's FormReport hands a chosen report to.
#pragma once

#include "ComUnits/uComDBFormLibInt.h"
#include "FormReposit/uDecoratedMainBaseForm1.h"
#include "VURovavu/RUV_FormReposit/uRuv_ComDataModule.h"

#include <memory>
#include <string>

// The report format the workstation's "Settings.ini" asks for: the value of BASE_REPORT in
// section RUV_LOCAL_SETTINGS ("EXL" when missing).
std::string BaseReportSetting();

class TDecoratedMainBaseForm_RUV : public TDecoratedMainBaseForm_1 {
    RTL_DECLARE_CLASS(TDecoratedMainBaseForm_RUV)
public:
    enum class TRepFormat { Excel, QuickReport };

    TDecoratedMainBaseForm_RUV(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
                               const std::string& iconName);
    void BeforeDestruction() override;

    rtl::IPtr<IParamDM> ParamDM;
    TRuv_DataModule* DataModule = nullptr;  // owned by the window
    TRepFormat RepFormat = TRepFormat::Excel;
    std::string FormatName = "Excel";
    // The entries and descriptions each format shows in the report list.
    rtl::TStringList EXLCaptions, EXLDescriptions, QRPCaptions, QRPDescriptions;

    vcl::TPopupMenu* PopupMenu_RepFormat = nullptr;
    vcl::TMenuItem *QRP1 = nullptr, *EXL1 = nullptr;

    // ---- virtual operations, in slot order
    virtual void FormReport_EXL(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report);
    virtual void FormReport_QRP(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report);

    // The format's operation.
    void FormReport(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) override;
    // The parameter of the server-side settings, or none.
    TDMParam* GetDMParam(const std::string& name);
    void CreateRuntimeComponents() override;
    // The frame's records, filled from the server's e-mail settings.
    void PrepareByEmail() override;

    // Shows the format's entries in the report list and dispatches to its operation.
    void SelectFormat(TRepFormat format);
    void QRP_EXL_Click(rtl::TObject* sender);
    void FormCreate(rtl::TObject* sender);

protected:
    ~TDecoratedMainBaseForm_RUV() override;
    void CreateFormComponents() override;
};
