// TBaseForm: the base of the data windows. It binds its data-access components to the
// console's session and schema, gives each data grid a grid interface and the common grid
// behaviour (check-mark column, find, sort, filter, print, navigation, mass ticking),
// keeps the operator's sort orders between runs, protects records from deletion, and
// offers the message and locking services the derived windows use.
#pragma once

#include "ComUnits/uBaseFormSettings.h"
#include "ComUnits/uChkCount.h"
#include "ComUnits/uScrollComponents.h"
#include "ComUnits/uTDBGridInterface_IMPL.h"
#include "FormReposit/uComBaseForm.h"
#include "dbctrls/DBGrids.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "ymacomp/QSearch.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TLabel;
class TCustomEdit;
class TToolBar;
}  // namespace vcl

// The window functions that the access mode switches on and off.
class TAccessList {
public:
    using TAccessProc = rtl::TMethod<void(bool enabled)>;
    void Add(TAccessProc proc) { items_.push_back(std::move(proc)); }
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Raises "uComFunctions;TAccessList.GetItems: Incorrect index: i = <i>" outside the list.
    const TAccessProc& Items(int index) const;

private:
    std::vector<TAccessProc> items_;
};

// The work a window does for a mass ticking of a query (kind 0 tick all, 1 untick all,
// 3 invert).
using TMassHandler = TDataSetWorkEvent;

class TBaseForm : public TComBaseForm {
    RTL_DECLARE_CLASS(TBaseForm)
public:
    // Made through vcl::Create<T>(owner, mode, session, schema). An empty schema becomes
    // the session's user name; any other is trimmed.
    TBaseForm(vcl::TComponent* owner, const std::string& mode, ora::TOraSession* session, const std::string& schema);
    void Construct() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // Refused with the busy text while the window is being constructed.
    bool CloseQuery() override;

    // ---- fields
    bool SettingsSaved = false;
    std::vector<std::unique_ptr<TDBGridOfQuery>> GridSettingsList;
    bool Constructed = false;
    std::unique_ptr<TScrollComponentList> ScrollList;
    TScrollComponent* QueryEntry = nullptr;  // owned by ScrollList
    std::string FMode;
    ora::TOraSession* Session = nullptr;
    std::string Shema;
    bool NavigateViaGrid = true;
    std::unique_ptr<TDBIntList> GridIntList;
    ora::TOraQuery* CurrentDataSet = nullptr;
    ora::TOraQuery* MainQuery = nullptr;
    bool Locked = false;
    bool Bound = false;
    bool CanClose = false;
    std::string BusyText;
    bool Rebindable = true;
    bool MainFilterState = false;
    std::unique_ptr<TChkStateList> ChkStateList;
    std::unique_ptr<TAccessList> AccessList;
    std::string FRCheckFld = "RCHECK";

    // ---- components of the form resource
    ora::TOraSession* MainSession = nullptr;
    ora::TOraQuery* OraQuery1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    yma::TFrmQSearch* FrmQSearch1 = nullptr;
    vcl::TAction *EmptyAction = nullptr, *EmptyAction1 = nullptr, *pFind = nullptr, *pSort = nullptr,
                 *pReport = nullptr, *pFilter = nullptr, *pFirst = nullptr, *pPrev = nullptr, *pNext = nullptr,
                 *pLast = nullptr, *pRefresh = nullptr;
    vcl::TPopupMenu* PopupMenu1 = nullptr;
    vcl::TMenuItem *pFind1 = nullptr, *pSort1 = nullptr, *pReport1 = nullptr, *pFilter1 = nullptr, *N1 = nullptr,
                   *pFirst1 = nullptr, *pPrev1 = nullptr, *pNext1 = nullptr, *pLast1 = nullptr,
                   *pRefresh1 = nullptr;

    // Captions and hints of the grid actions in the user's language.
    void SetupTexts() override;

    // ---- virtual operations, in slot order
    virtual void AbortDelete(db::TDataSet* dataSet);
    virtual void BeforeSetCurrentDataSet(ora::TOraQuery* dataSet) { (void)dataSet; }
    virtual void RegisterAccessFuncs() {}
    virtual bool GetCheckFldValue(db::TField* field);
    virtual void SetCheckFldValue(db::TField* field, bool value);
    virtual void GridKeyPress(vcl::TWinControl* grid, char& key);
    virtual void RefreshAndLocate(db::TDataSet* dataSet);
    virtual void RefreshToLast(db::TDataSet* dataSet);
    virtual void SetShema(const std::string& schema);
    virtual void SetSession(ora::TOraSession* session);
    virtual void FilterGrid();
    virtual void GetNameField(ora::TOraQuery* query, db::TField*& field) { (void)query, field = nullptr; }
    virtual void FindInGrid();
    virtual void SortGrid();
    virtual void PrintGrid();
    virtual bool CanMassCheck(ora::TOraQuery* query, int kind);
    virtual void GetMassAfterHandler(ora::TOraQuery* query, int kind, TMassHandler& handler);
    virtual void GetMassCheckHandler(ora::TOraQuery* query, int kind, TMassHandler& handler);
    virtual vcl::TWinControl* GetActiveGrid();
    virtual void SetupNavigator(vcl::TControl* navigator);
    virtual void DynamicAssignGridIntClass(vcl::TWinControl* grid, TGridInterfacedClass& cls);
    virtual void CreateRuntimeComponents() {}
    virtual void ChkStateChanged(db::TDataSet* dataSet, int kind) { (void)dataSet, (void)kind; }
    virtual void SetupQuery(ora::TOraQuery* query);
    virtual void UpdateActions(db::TDataSet* dataSet);
    virtual void RegisterScrollHandlers();
    virtual void UnregisterScrollHandlers();
    virtual void PrepareQueryMacros(ora::TOraQuery* query, ora::TMacro& macro) { (void)query, (void)macro; }
    virtual void SetupLabel(vcl::TLabel* label) { (void)label; }
    virtual void SetupEdit(vcl::TCustomEdit* edit);
    virtual void SetupToolBar(vcl::TToolBar* toolBar);
    virtual void SettDBGrid(db::TDBGrid* grid);
    virtual void SetupDBNavigator(vcl::TControl* navigator);
    virtual void GetFilterValues(vcl::TRadioGroup* group, rtl::TStringList& values);
    virtual void BeforeCloseSave() {}

    // ---- services
    // The session; none shows "TBaseForm.GetSession: Session is not defined!" as an error.
    ora::TOraSession* GetSession();
    std::string GetShema();
    int ShowMessageBox(const std::string& text, const std::string& caption, int kind);
    int ShowKindMessage(const std::string& text, int kind);
    void ShowReportError(const std::string& text);
    bool AskYesNo(const std::string& text, const std::string& caption);
    void ShowAbortByUser();
    static bool IsUserBreak(const std::exception& e);
    // Disables the window (lock) or handles what was queued for it meanwhile and enables
    // it again; only a change of state does anything.
    void LockWindow(bool lock);
    // Where a maximised window goes: below the console's main window, down to the end of
    // the screen's work area (without a main window: from 500, 600 pixels tall).
    vcl::TRect MaximizedBounds() const;
    void SetCurrentDataSet(ora::TOraQuery* query);
    vcl::TWinControl* FindGridOfQuery(db::TDataSet* query);
    db::TDataSet* GetGridQuery(vcl::TWinControl* grid);
    ora::TOraQuery* FindDetailQuery(db::TDataSet* dataSet);
    void SetRCheck(db::TDataSet* dataSet);
    bool DoCheckIfNeed(db::TField* field);
    void CheckAllInGrid(vcl::TWinControl* grid) { MassCheck(grid, 0); }
    void UncheckAllInGrid(vcl::TWinControl* grid) { MassCheck(grid, 1); }
    void InvertCheckInGrid(vcl::TWinControl* grid) { MassCheck(grid, 3); }
    void FilterRadioButtonClick(rtl::TObject* sender);
    // Draws the check-mark column's cells and the cells of a grid without records.
    bool DrawCheckCell(vcl::TWinControl* grid, vcl::TCanvas* canvas, unsigned state, const vcl::TRect& rect,
                       db::TField* field);
    void SetFieldTags(db::TDataSet* dataSet);

    // ---- sort orders
    static std::string GetQueryIdent(ora::TOraQuery* query);
    void RestoreSortOrder(ora::TOraQuery* query);
    void StoreSortOrders();
    void CloseSave();

    // ---- handlers of the form resource
    void AnotherBeforeConnect(rtl::TObject* sender);
    void ActionList1Update(rtl::TObject* sender, bool& handled);

protected:
    ~TBaseForm() override;
    void CreateFormComponents() override;
    void DoCreate() override;
    void DoShow() override;
    void DoClose(vcl::TCloseAction& action) override;
    void InitBaseForm();
    void AfterCreateForm();
    // Builds the access list's calls from the mode; false with the error text.
    bool FillAccess(std::string& error);

private:
    void MassCheck(vcl::TWinControl* grid, int kind);
    void NavigationAction(rtl::TObject* sender);
    db::TDataSet* NavigationDataSet();
    void PopupMenuPopup(rtl::TObject* sender);
    void GridMouseWheel(rtl::TObject* sender, vcl::TShiftState shift, int delta, vcl::TPoint pos, bool& handled);
    void GridKeyPressEvent(rtl::TObject* sender, char& key);
    void GridCellClick(vcl::TWinControl* grid, db::TField* field);
    void PrepareMacrosOf(const std::vector<vcl::TComponent*>& queries);
    std::vector<vcl::TComponent*> QueryList() const;
    void BindAll();
    void NoAction(rtl::TObject*) {}
    void pFindExecute(rtl::TObject*) { FindInGrid(); }
    void pSortExecute(rtl::TObject*) { SortGrid(); }
    void pReportExecute(rtl::TObject*) { PrintGrid(); }
    void pFilterExecute(rtl::TObject*) { FilterGrid(); }
    // Scroll-registry adapters.
    void OnGrid(vcl::TComponent* c);
    void OnToolBar(vcl::TComponent* c);
    void OnLabel(vcl::TComponent* c);
    void OnEdit(vcl::TComponent* c);
    void OnQuery(vcl::TComponent* c);
    void OnRestoreSort(vcl::TComponent* c);
    void EditBeep(rtl::TObject*);
    IDBGrid* InterfaceOf(vcl::TWinControl* grid) const;

    vcl::TNotifyEvent savedPopup_;
    bool orderStoreEnabled_ = false;
};
