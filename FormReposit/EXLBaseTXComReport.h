// TEXLBaseTXComReportDM: the report module the report window talks to, through the
// reference-counted interface IEXLReportDM (the last release frees the module). It runs
// the report's main query once with a progress window the operator can cancel, reads
// the user and the emitent (the card-issuing organisation) from the server into the
// dictionary entries "UserName" and "Emitent", and saves the workbook with an error
// callback.
#pragma once

#include "FormReposit/uEXLOraBaseForm.h"

#include "rtl/Interface.h"
#include "rtl/Method.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace db {
class TDataSet;
}
namespace ora {
class TOraDataSet;
class TOraStoredProc;
}  // namespace ora
class TDBItem;
class TDBItemList;
class TDBItemListEx;
class TScrollComponent;

// Called when saving fails: the error's text and the module.
using TSaveErrorEvent = rtl::TMethod<void(const std::string& error, rtl::TObject* module)>;
// The main query's parameters for an item (none: the single pass), and reading it.
using TItemQueryEvent = rtl::TMethod<void(TDBItem* item, ora::TOraDataSet* query)>;

// What the report window does with a prepared report. Arguments that the entries
// ignore are left out.
inline constexpr const char* IID_IEXLReportDM = "{BD8174C0-7656-43B3-87CE-1838D0548FE2}";
class IEXLReportDM : public virtual rtl::IInterface {
public:
    virtual void SetOnSaveError(const TSaveErrorEvent& handler) = 0;
    // Refuses a begin after the end (the old period stays).
    virtual void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) = 0;
    virtual void Spare1() = 0;
    virtual void Spare2() = 0;
    virtual void SetItemsDataSet(db::TDataSet* dataSet) = 0;
    virtual void SetMasterDataSet(db::TDataSet* dataSet) = 0;
    // The module itself.
    virtual rtl::TObject* GetObject() = 0;
    virtual void CustomAction() = 0;
    virtual void SetShowProgress(bool value) noexcept = 0;
    virtual void SetSilent(bool value) noexcept = 0;
    virtual void SetKeepOldFile(bool value) = 0;
    virtual const std::string& GetTitle() const noexcept = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual bool IsNoData() const = 0;
    virtual bool IsPrepared() const noexcept = 0;
    // The module's component name.
    virtual const std::string& GetName() const noexcept = 0;
    virtual db::TDataSet* GetItemsDataSet() = 0;
    virtual void Execute() = 0;
    virtual void Show() = 0;
    // Show; always true.
    virtual bool ShowOf(int number, int total) = 0;
    virtual void SetPrint(int copies, int printerIndex) = 0;
    virtual bool SaveToFile(const std::string& fileName) = 0;
    // Saves as folder + "/" + the title cleaned for a file name + the extension.
    virtual bool SaveToFolder(const std::string& folder, const std::string& extension) = 0;
    virtual std::string GetSavedFileName() = 0;
    virtual TDBItemList* GetItemList() = 0;

protected:
    ~IEXLReportDM() = default;
};

class TEXLBaseTXComReportDM : public TEXLOraBaseReportDM, public IEXLReportDM {
    RTL_DECLARE_CLASS(TEXLBaseTXComReportDM)
public:
    TEXLBaseTXComReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema);
    // The same, with the items data set (the three numbers are not used).
    TEXLBaseTXComReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema,
                          db::TDataSet* itemsDataSet, int = 0, int = 0, int = 0);

    void AfterCreate() override;
    // Finds the main query once every constructor has run.
    void AfterConstruction() override;
    void ReleaseWork() override;
    // Reads the user and the emitent into the dictionary, then PrepareExecute and Prepare.
    // An emitent procedure that cannot be opened ends the run with its error (shown).
    void Execute() override;

    // ---- overridable steps
    // Runs the main query for the item (none: the single pass).
    virtual void PrepareItem(TDBItem* item);
    virtual ora::TOraDataSet* GetMainQuery() { return MainQuery; }
    // The class of the module's main query; the first component of it, counted from the
    // last, becomes MainQuery.
    virtual const rtl::TMetaClass& MainQueryClass() const;
    virtual void BeforeCount() {}
    virtual void AfterCount() {}
    // A numeric item from the items data set's "NAME" and "ID".
    virtual TDBItem* CreateItemOfRecord(db::TDataSet* masterDataSet, db::TDataSet* itemsDataSet);
    // True makes the counting timed (elapsed time shown at the end).
    virtual bool ShowTiming() { return false; }
    virtual void SetHasMaster(bool value) { HasMaster = value; }
    void CustomAction() override {}
    // The emitent procedure, made on first use; none when the server has none.
    virtual ora::TOraStoredProc* GetInfEmitentProc();
    // Save; a failure reaches OnSaveError first and is passed on.
    bool SaveToFile(const std::string& fileName) override;

    // ---- counting
    // Chooses the counting procedure: over the items data set's records, or one pass.
    void SetCountMode(bool byItems);
    // Memory that runs out while counting raises rtl::EOutOfMemory naming the step and
    // the rows reached (see RaiseOutOfMemory).
    void RunCount();
    void CountItem(TDBItem* item) { PrepareItem(item); }
    // A new stored procedure of the module on Session, named after `name` with the
    // schema in place of its first part and prepared; none when it cannot be prepared.
    ora::TOraStoredProc* CreateProc(const std::string& name);
    // Opens (or executes) the query as OpenFlags say; answers whether it is open.
    bool OpenMainQuery(ora::TOraDataSet* query);

    // ---- IEXLReportDM
    int AddRef() noexcept override;
    int Release() noexcept override;
    void SetOnSaveError(const TSaveErrorEvent& handler) override { OnSaveError = handler; }
    void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) override { TEXLOraBaseReportDM::SetPeriod(begin, end); }
    void Spare1() override {}
    void Spare2() override {}
    void SetItemsDataSet(db::TDataSet* dataSet) override { ItemsDataSet = dataSet; }
    void SetMasterDataSet(db::TDataSet* dataSet) override;
    rtl::TObject* GetObject() override { return this; }
    void SetShowProgress(bool value) noexcept override { TEXLOraBaseReportDM::SetShowProgress(value); }
    void SetSilent(bool value) noexcept override { TEXLOraBaseReportDM::SetSilent(value); }
    void SetKeepOldFile(bool value) override { KeepOldFile = value; }
    const std::string& GetTitle() const noexcept override { return Title; }
    void SetTitle(const std::string& text) override { TEXLOraBaseReportDM::SetTitle(text); }
    bool IsNoData() const override { return TEXLOraBaseReportDM::IsNoData(); }
    bool IsPrepared() const noexcept override { return Prepared; }
    const std::string& GetName() const noexcept override { return Name(); }
    db::TDataSet* GetItemsDataSet() override { return ItemsDataSet; }
    void Show() override { TEXLOraBaseReportDM::Show(); }
    bool ShowOf(int, int) override;
    void SetPrint(int copies, int printerIndex) override { TEXLOraBaseReportDM::SetPrint(copies, printerIndex); }
    bool SaveToFolder(const std::string& folder, const std::string& extension) override;
    std::string GetSavedFileName() override { return SavedFileName; }
    TDBItemList* GetItemList() override { return ItemList; }

    // ---- state
    std::int32_t RefCount = 0;
    db::TDataSet* ItemsDataSet = nullptr;   // not owned
    db::TDataSet* MasterDataSet = nullptr;  // not owned
    TDBItemList* ItemList = nullptr;        // not owned
    std::unique_ptr<TDBItemListEx> OwnItems;
    std::unique_ptr<rtl::TStringList> EmitentInfo;  // "COLUMN=value" per column of the emitent record
    bool HasMaster = false;
    rtl::TMethod<void()> CountProc;
    TScrollComponent* MainQueryScroll = nullptr;  // an entry of ScrollList, owned by it
    ora::TOraDataSet* MainQuery = nullptr;        // not owned
    TItemQueryEvent OnPrepareQuery;
    TItemQueryEvent OnProcessQuery;
    std::uint8_t OpenFlags = 0;  // 1: open the main query; 2: execute it
    std::string FirmName;
    std::int32_t EmitentCode = 0;
    std::string UserName;
    TSaveErrorEvent OnSaveError;
    ora::TOraStoredProc* UserProc = nullptr;        // owned by the module, made on first use
    ora::TOraStoredProc* InfEmitentProc = nullptr;  // owned by the module, made on first use
    std::int32_t EmitentMark = 0;

    static constexpr std::uint8_t ofOpen = 1;
    static constexpr std::uint8_t ofExecute = 2;

protected:
    ~TEXLBaseTXComReportDM() override;
    void CreateFormComponents() override;
    // The OnCreate handler: the emitent lines, the module's own items, the open flag and
    // the counting mode. Overrides call the inherited one.
    virtual void DataModuleCreate(rtl::TObject* sender);
    virtual void DataModuleDestroy(rtl::TObject* sender);

private:
    void CreateHandler(rtl::TObject* sender) { DataModuleCreate(sender); }
    void DestroyHandler(rtl::TObject* sender) { DataModuleDestroy(sender); }
    void FindMainQuery();
    void ReadUser();
    void ReadEmitentInfo();
    void RunItemQuery(TDBItem* item, ora::TOraDataSet* query);
    void CountDataSingle();
    void CountDataByItems();
    // CountItem; memory that runs out raises as RaiseOutOfMemory says, naming the rows
    // the report's data set reached.
    void CountItemWatchingMemory(TDBItem* item);
    [[noreturn]] void RaiseCountingOutOfMemory();
};
