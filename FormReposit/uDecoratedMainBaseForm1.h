// TDecoratedMainBaseForm_1: the generic report window. One page lists the records the
// reports may cover (the operator ticks them), the other the reports with their
// descriptions, the report period and the parameters of the chosen report; the bottom
// bar starts the run of every ticked report, sends the prepared e-mail and closes the
// window. A run checks the choice, the folders and the period, narrows the record list
// to its ticked records, hands each chosen report to a report module through FormReport
// and ProceedReport, and ends with a summary of what was saved, not saved, empty,
// refused and not created. Finished reports are shown (and printed), saved into the
// operator's folder, or saved into per-addressee dated folders and queued as e-mail jobs
// that the operator sends later.
#pragma once

#include "ComUnits/uBaseFormSettings.h"
#include "FormReposit/EXLBaseTXComReport.h"
#include "FormReposit/uMainBaseForm.h"
#include "FormReposit/uRCheckingObject.h"
#include "formlib/MailRecords.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vcl {
class TCheckListBox;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;
class TStaticText;
class TGroupBox;
class TBevel;
}  // namespace vcl

class TMyParams;

// One row of a report table a window hands to the frame: the rights key (a GUID text),
// the caption and the description. A table ends with an empty row.
struct TReportDescriptor {
    const char* Key;
    const char* Caption;
    const char* Description;
};

// The object kept with each entry of the report list.
class TReportObject : public rtl::TObject {
public:
    std::string Key;
    std::string Caption;       // as the table gives it
    std::string TransCaption;  // translated
    std::string ShownCaption;  // the copy shown in the list
    std::string Description;   // translated
    int Number = -1;           // the row's position in the table
};

// One chosen report of a run.
class TRepCaptionItem : public rtl::TObject {
public:
    TRepCaptionItem(int index, int number, std::string key, std::string caption)
        : Index(index), Number(number), Key(std::move(key)), Caption(std::move(caption)) {}
    std::string Title;  // the name of the record a per-record report is made for
    int Index;          // position in the report list
    int Number;         // the entry's table row, or Index when it has none
    std::string Key;
    std::string Caption;
    // "[Index] Caption".
    std::string DisplayText() const;
};

class TRepCaptionItemList {
public:
    // Appends an item and answers its position.
    int Add(int index, int number, const std::string& key, const std::string& caption);
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TRepCaptionItem* Items(int position) const { return items_.at(static_cast<std::size_t>(position)).get(); }

private:
    std::vector<std::unique_ptr<TRepCaptionItem>> items_;
};

// The e-mail jobs of the loaded library: addressee keys with the report files prepared
// for them. They outlive the windows that made them, until sent, cancelled or deleted.
TFilesForEMail& EMailJobs();

class TDecoratedMainBaseForm_1 : public TMainBaseForm {
    RTL_DECLARE_CLASS(TDecoratedMainBaseForm_1)
public:
    TDecoratedMainBaseForm_1(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
                             const std::string& iconName);
    void BeforeDestruction() override;
    // Refused while a run is busy; then the question about unsent e-mail jobs.
    bool CloseQuery() override;

    // ---- components of the form resource
    vcl::TPanel* TopPanel = nullptr;
    vcl::TStaticText* sttxtTopPanelL = nullptr;
    vcl::TBevel *Bevel1 = nullptr, *Bevel2 = nullptr;
    vcl::TPageControl* MainPageControl = nullptr;
    vcl::TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    vcl::TPanel* pnlFilter = nullptr;
    vcl::TRadioGroup* SelectionBox = nullptr;
    vcl::TLabel* labRecCount = nullptr;
    vcl::TPanel* pnlLeft = nullptr;
    vcl::TStaticText* ST_RepHeader = nullptr;
    vcl::TCheckListBox* RepItemBox = nullptr;
    vcl::TToolBar* ToolBar1 = nullptr;
    vcl::TToolButton *SelBtn = nullptr, *DisSelBtn = nullptr, *InvertBtn = nullptr;
    vcl::TStaticText* stSelectedRep = nullptr;
    yma::TReportSettings* ReportSettings1 = nullptr;
    vcl::TPanel* Panel5 = nullptr;
    vcl::TGroupBox* GroupBox1 = nullptr;
    yma::TScrollDateTime* ScrollDateTime = nullptr;
    vcl::TPageControl* ParamPageControl = nullptr;
    vcl::TTabSheet* TabSheet3 = nullptr;
    vcl::TGroupBox* ReportItemBox = nullptr;
    vcl::TBitBtn* RepBtn = nullptr;
    vcl::TPanel* pnlEmailOperation = nullptr;
    vcl::TBitBtn* btnByEmail = nullptr;
    vcl::TSpeedButton* btnByEmailOperation = nullptr;
    vcl::TPopupMenu* pmenuByEmailOperation = nullptr;
    vcl::TMenuItem *pmenuEMailItemViewList = nullptr, *N2 = nullptr, *pmenuEMailItemDelReports = nullptr,
                   *pmenuEMailItemCancelSend = nullptr;
    vcl::TAction *actSendReports = nullptr, *actRunReports = nullptr;
    ora::TOraPackage *OraPackage1 = nullptr, *opMENUPACK = nullptr;

    // ---- window state
    bool Busy = false;
    rtl::TDateTime RunStart = 0.0, RunEnd = 0.0, LastClick = 0.0;
    bool PerRecord = false;
    std::string KeyFieldName;
    std::string NameFieldName = "NAME";
    bool ServerCheckEnabled = false;
    int MinServerCheckRecords = 50;
    std::unique_ptr<TRCheckingObject> RCheckingObject;
    std::unique_ptr<TMyParams> ReportParams;
    std::unique_ptr<rtl::TStringList> DescriptionList;
    std::unique_ptr<rtl::TStringList> FormatNames;
    db::TDataSet* ReportDataSet = nullptr;
    std::string TargetFolder, SendFolder;
    std::unique_ptr<rtl::TStringList> SavedList, NotSavedList, NoDataList, NotCreatedList, RefusedList, HeaderList;
    vcl::TPageControl* HeaderPageControl = nullptr;
    // Mail records: they exist only between PrepareByEmail and UnPrepareByEmail.
    bool EMailPrepared = false;
    std::unique_ptr<TSMTPConnectInfo> SMTPInfo;
    std::unique_ptr<TEMailMessageComInfo> MessageComInfo;
    std::unique_ptr<TEMailMessageToInfo> MessageToInfo;
    vcl::TMenuItem *EMailFolderItem = nullptr, *SendRepFolderItem = nullptr;

    // ---- virtual operations, in slot order
    // The fixed address while the settings ask for it, else the current record's address.
    virtual std::string GetEMailAddress();
    virtual void ShowRecordPage();
    virtual void RunReports();
    // The data set handed to a report (none here; the record pages answer).
    virtual db::TDataSet* GetReportDataSet(db::TDataSet* dataSet, bool allRecords);
    virtual bool RunReport(TRepCaptionItem* item, int index, int count);
    virtual bool MakeReport(TRepCaptionItem* item, int index, int count);
    virtual bool CheckRecord(db::TDataSet* query, std::string& reason);
    virtual bool CheckRecordFields(db::TDataSet* fields, std::string& reason);
    virtual void FormReport(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report);
    virtual bool ProceedReport(TRepCaptionItem* item, IEXLReportDM* report, int index, int count);
    virtual void BeforeRun() {}
    virtual void BeforeFormReport() {}
    virtual bool CheckReports(TRepCaptionItemList& chosen, std::string& message);
    virtual bool HasCheckedRecords();
    virtual void GetReportFileName(int index, std::string& fileName);
    virtual rtl::TDateTime GetBeginDate();
    virtual void SetBeginDate(rtl::TDateTime value);
    virtual rtl::TDateTime GetEndDate();
    virtual void SetEndDate(rtl::TDateTime value);
    virtual void LoadPeriod();
    virtual void GetNoRecordCaption(std::string& text) { text.clear(); }
    virtual void GetNameCaption(std::string& text);
    virtual void SelectParamPage(int number);
    virtual void SetupParamPages();
    virtual void GetSelectionFilter(std::string& text);
    virtual void GetExtraFilter1(std::string& text) { text.clear(); }
    virtual void GetExtraFilter0(std::string& text) { text.clear(); }
    virtual void ApplyFilter();
    virtual void GetEMailFieldName(std::string& text) { text = "E_MAIL"; }
    virtual void GetRecordEMail(db::TDataSet* fields, std::string& text);
    virtual void PrepareByEmail();
    virtual void GetHeaderText(std::string& text);

    // ---- overrides of the bases
    void BeforeSetCurrentDataSet(ora::TOraQuery* dataSet) override;
    void CreateRuntimeComponents() override;
    bool CanMassCheck(ora::TOraQuery* query, int kind) override;
    void GetMassCheckHandler(ora::TOraQuery* query, int kind, TMassHandler& handler) override;
    void GetMassAfterHandler(ora::TOraQuery* query, int kind, TMassHandler& handler) override;
    void PrepareQueryMacros(ora::TOraQuery* query, ora::TMacro& macro) override;
    void SetupLabel(vcl::TLabel* label) override;
    void BeforeCloseSave() override;
    void LoadPictures() override;
    void AfterTranslate() override;
    void SetupTexts() override;

    // ---- the report list
    // Fills the list from the table (its last row is the end marker), keeping only the
    // rows the operator has rights to when asked.
    void FillReportList(std::span<const TReportDescriptor> table, bool checkRights);
    void SetReportCaptions(const rtl::TStringList& captions);
    void SetReportDescriptions(const rtl::TStringList& descriptions);
    void SetFormatNames(const std::string& name);
    // The page's client-aligned group box, or none; no page fails an assertion.
    vcl::TGroupBox* GetItemBox(vcl::TTabSheet* page);
    // Follows the page control: the report header shows its active page's name.
    void SetHeaderPageControl(vcl::TPageControl* pageControl);
    TReportObject* ReportObject(int index) const;
    // The top strip: the current record's name, the colour of the current-record mode.
    void UpdateTopPanel();

    // ---- output and delivery
    void SaveReport(TRepCaptionItem* item, IEXLReportDM* report);
    void SendReport(TRepCaptionItem* item, IEXLReportDM* report);
    // Saves under the name, or with the settings' "new name" under the first free name of
    // its series, taken as the file is placed (never replacing a file).
    bool SaveReportFile(IEXLReportDM* report, const std::string& fileName);
    void UnPrepareByEmail();
    // Sends every job through the form library's mail sender, then clears the jobs.
    void SendJobs();
    void SendFolderByDialog(const std::string& folder, unsigned char mode);
    // The per-addressee folder of today: FldrSendRep + key + "/" + date, or + date alone.
    std::string AddresseeFolder(const std::string& key) const;
    // Removes the jobs none of whose files exist any more; true when jobs are left.
    bool DropDeadJobs();

    // ---- handlers
    void FormCreate(rtl::TObject* sender);
    void FormShow(rtl::TObject* sender);
    void FormDestroy(rtl::TObject* sender);
    void RepItemBoxClick(rtl::TObject* sender);
    void RepItemBoxClickCheck(rtl::TObject* sender);
    void RepItemBoxDblClick(rtl::TObject* sender);
    void RepItemBoxMouseWheel(rtl::TObject* sender, vcl::TShiftState shift, int delta, vcl::TPoint pos, bool& handled);
    void SelectionBoxClick(rtl::TObject* sender);
    void SelBtnClick(rtl::TObject* sender);
    void DisSelBtnClick(rtl::TObject* sender);
    void InvertBtnClick(rtl::TObject* sender);
    void actRunReportsExecute(rtl::TObject* sender);
    void actSendReportsExecute(rtl::TObject* sender);
    void btnByEmailOperationClick(rtl::TObject* sender);
    void pmenuEMailItemViewListClick(rtl::TObject* sender);
    void pmenuEMailItemDelReportsClick(rtl::TObject* sender);
    void pmenuEMailItemCancelSendClick(rtl::TObject* sender);
    // The base's update, then the dead jobs are dropped and the send controls follow the jobs.
    void ActionList1Update(rtl::TObject* sender, bool& handled);
    void ReportSettings1ChangeMode(rtl::TObject* sender);
    void ReportSettings1CurrentRecChange(rtl::TObject* sender);

protected:
    ~TDecoratedMainBaseForm_1() override;
    void CreateFormComponents() override;
    void WndProc(vcl::TMessage& message) override;
    // The output settings component's set-up at show.
    void PrepareReportSettings();
    // The run button's caption and picture for the current mode.
    void ApplyRunMode();
    // Adds a result entry to the list (see the summary).
    void AddResult(rtl::TStringList& list, TRepCaptionItem* item, const std::string& reason);
    void ShowResultSummary();

private:
    void RunChecked();
    bool CheckRunFolders();
    bool EnsureFolderOrWarn(const std::string& folder, bool translateCheck);
    bool PrepareCheck(IEXLReportDM* report);
    void HeaderPageChange(rtl::TObject* sender);
    void MassCheckRun(db::TDataSet* dataSet);
    void MassNothing(db::TDataSet*) {}
    void EMailFolderMenuPopup(rtl::TObject* sender);
    void SendRepFolderMenuPopup(rtl::TObject* sender);
    void EMailFolderItemClick(rtl::TObject* sender);
    void SendRepFolderItemClick(rtl::TObject* sender);
    void DeleteJobFiles();
    // PrepareByEmail; a failure leaves no records behind.
    void PrepareByEmailSafely();

    std::vector<std::unique_ptr<TReportObject>> reportObjects_;
    vcl::TNotifyEvent savedItemClick_, savedItemClickCheck_;
    vcl::TMouseWheelEvent savedItemWheel_;
    vcl::TNotifyEvent savedHeaderChange_;
    vcl::TNotifyEvent savedEMailPopup_, savedSendRepPopup_;
    ora::TOraQuery* massQuery_ = nullptr;
    int massKind_ = 0;
    bool settingsPrepared_ = false;
    std::map<const rtl::TStringList*, std::string> lastGroups_;  // the group line each result list ends with
};
