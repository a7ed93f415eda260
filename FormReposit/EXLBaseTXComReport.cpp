/*
 * Extends the Oracle report module with the issuer ("emitent") and the user's name, which Execute
 * reads through lazily made stored procedures and writes into the "Emitent" and "UserName"
 * dictionary entries before the inherited build runs. Counting goes through CountProc, chosen by
 * SetCountMode: either one pass for the whole report or one main-query run per record of the items
 * data set, with running out of memory turned into the module's out-of-memory error. AfterCreate
 * adds the dictionary entries and the scroll entry that FindMainQuery later searches. UserProc and
 * InfEmitentProc live until ReleaseWork frees them. AddRef and Release keep a count and free the
 * module when it reaches zero.
 */
#include "FormReposit/EXLBaseTXComReport.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uItemID.h"
#include "ComUnits/uOraFunctions.h"
#include "ComUnits/uScrollComponents.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/UserInterface.h"
#include "vcl/WinTypes.h"
#include "xl/EXLReport.h"

#include <new>

RTL_DEFINE_CLASS(TEXLBaseTXComReportDM, TEXLOraBaseReportDM)

namespace {

// What the platform's component answers to its own add-reference and release: a
// component without a COM object is not counted by the platform.
constexpr int kComponentRefResult = -1;

// Gives the rtl exception's own Message when there is one, otherwise the standard what() text.
std::string ErrorText(const std::exception& e) {
    if (const auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

}  // namespace

TEXLBaseTXComReportDM::TEXLBaseTXComReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema)
    : TEXLOraBaseReportDM(owner, session, schema) {}

// The three int arguments are ignored. Only the items data set is kept, and CountDataByItems walks
// it.
TEXLBaseTXComReportDM::TEXLBaseTXComReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema,
                                             db::TDataSet* itemsDataSet, int, int, int)
    : TEXLOraBaseReportDM(owner, session, schema), ItemsDataSet(itemsDataSet) {}

TEXLBaseTXComReportDM::~TEXLBaseTXComReportDM() = default;

// The handlers are set after the inherited components are made, so the module's create and destroy
// events reach this class.
void TEXLBaseTXComReportDM::CreateFormComponents() {
    TEXLOraBaseReportDM::CreateFormComponents();
    OnCreate = vcl::TNotifyEvent(this, &TEXLBaseTXComReportDM::CreateHandler);
    OnDestroy = vcl::TNotifyEvent(this, &TEXLBaseTXComReportDM::DestroyHandler);
}

// The default count mode is by items, and the main query is only opened, never executed.
void TEXLBaseTXComReportDM::DataModuleCreate(rtl::TObject*) {
    EmitentInfo = std::make_unique<rtl::TStringList>();
    OwnItems = std::make_unique<TDBItemListEx>();
    OpenFlags = ofOpen;
    SetCountMode(true);
}

void TEXLBaseTXComReportDM::DataModuleDestroy(rtl::TObject*) {
    EmitentInfo.reset();
    OwnItems.reset();
}

// The inherited AfterCreate asserts that EXLReport is set, so it must run before the dictionary is
// touched. The scroll entry for the main query class is reused when present and otherwise made, so
// FindMainQuery always has an entry to search.
void TEXLBaseTXComReportDM::AfterCreate() {
    TEXLOraBaseReportDM::AfterCreate();
    // Made directly: the dictionary holds these names once per module.
    EXLReport->Dictionary().AddField("Emitent");
    EXLReport->Dictionary().AddField("UserName");
    const rtl::TMetaClass& cls = MainQueryClass();
    MainQueryScroll = ScrollList->FindEntry(cls);
    if (!MainQueryScroll) MainQueryScroll = new TScrollComponent(ScrollList.get(), cls);
}

void TEXLBaseTXComReportDM::AfterConstruction() {
    TEXLOraBaseReportDM::AfterConstruction();
    FindMainQuery();
}

// Searches from the last component to the first, so the last one of the class that is an Oracle
// data set wins. MainQuery stays null when there is no scroll entry or no match.
void TEXLBaseTXComReportDM::FindMainQuery() {
    MainQuery = nullptr;
    if (!MainQueryScroll) return;
    const rtl::TMetaClass& cls = MainQueryClass();
    for (int i = MainQueryScroll->Count() - 1; i >= 0; --i) {
        vcl::TComponent* c = MainQueryScroll->Components(i);
        if (c->ClassType().InheritsFrom(cls)) {
            MainQuery = dynamic_cast<ora::TOraDataSet*>(c);
            if (MainQuery) return;
        }
    }
}

const rtl::TMetaClass& TEXLBaseTXComReportDM::MainQueryClass() const { return ora::TOraQuery::StaticClass(); }

// Exchanging with null lets GetInfEmitentProc and ReadUser make fresh procedures on the next run.
void TEXLBaseTXComReportDM::ReleaseWork() {
    TEXLOraBaseReportDM::ReleaseWork();
    rtl::TObject::Free(std::exchange(UserProc, nullptr));
    rtl::TObject::Free(std::exchange(InfEmitentProc, nullptr));
}

// The procedure is owned by the module and named with the schema applied. Any failure while
// setting it up or preparing it frees the procedure and returns null, which the callers treat as
// "not available".
ora::TOraStoredProc* TEXLBaseTXComReportDM::CreateProc(const std::string& name) {
    auto* proc = vcl::Create<ora::TOraStoredProc>(this);
    try {
        proc->SetSession(Session);
        std::string full = name;
        fSetShemaName(full, Shema);
        proc->SetStoredProcName(full);
        proc->Prepare();
    } catch (const std::exception&) {
        rtl::TObject::Free(proc);
        return nullptr;
    }
    return proc;
}

ora::TOraStoredProc* TEXLBaseTXComReportDM::GetInfEmitentProc() {
    if (!InfEmitentProc) InfEmitentProc = CreateProc("xxxx.PARAM_PACK.INF_EMITENT");
    return InfEmitentProc;
}

// UserName is cleared first, so a failed call or a missing procedure leaves it empty instead of
// stale.
void TEXLBaseTXComReportDM::ReadUser() {
    if (!UserProc) UserProc = CreateProc("xxxx.GET_USER");
    UserName.clear();
    // Without the server's GET_USER the report goes on with an empty user name.
    if (!UserProc) return;
    try {
        UserProc->ExecProc();
        UserName = UserProc->ParamByName("RESULT").AsString();
    } catch (const std::exception&) {
        UserName.clear();
    }
}

// An open failure is shown under "<module>: <proc>.Open" and passed on. An empty result is only
// reported, and FirmName, EmitentCode and EmitentMark keep their earlier values.
void TEXLBaseTXComReportDM::ReadEmitentInfo() {
    ora::TOraStoredProc* proc = GetInfEmitentProc();
    if (!proc) return;
    try {
        proc->Close();
        proc->Prepare();
        proc->Open();
    } catch (const std::exception& e) {
        ShowMsg("\r\n" + rtl::Trim(ErrorText(e)), Name() + ": " + proc->StoredProcName() + ".Open", 0);
        throw;
    }
    if (proc->IsEmpty()) {
        ShowMsg(TranslateAplText(rstrNoRecords), "InfEmitentProc", 0);
        return;
    }
    FirmName = proc->FieldByName("FIRM_NAME")->GetAsString();
    EmitentCode = proc->FieldByName("EMITENT")->GetAsInteger();
    EmitentMark = proc->FieldByName("MARK")->GetAsInteger();
    // Each field of the first record is added to EmitentInfo as a "NAME=value" line.
    for (int i = 0; i < proc->FieldCount(); ++i) {
        db::TField* f = proc->Fields(i);
        EmitentInfo->Add(f->FieldName() + "=" + f->GetAsString());
    }
}

void TEXLBaseTXComReportDM::Execute() {
    ReadUser();
    ReadEmitentInfo();
    // Every "%s" of the text shows the emitent as "[code]name".
    const std::string format = rtl::StringReplace(std::string(rrstr_fmt_Emitent), "%s", "[%.4d]%s", rtl::rfReplaceAll | rtl::rfIgnoreCase);
    // With code 7 and name "North", "%s" becomes "[%.4d]%s" and yields "[0007]North". A text with
    // no '%' is used unchanged.
    AddFieldToDict("Emitent", format.find('%') == std::string::npos ? format : rtl::Format(format, {EmitentCode, FirmName}));
    AddFieldToDict("UserName", UserName);
    // The inherited Execute runs last, so both entries are set before Prepare fills the rest of
    // the dictionary.
    TEXLOraBaseReportDM::Execute();
}

// ---- counting

void TEXLBaseTXComReportDM::SetCountMode(bool byItems) {
    CountProc = byItems ? rtl::TMethod<void()>(this, &TEXLBaseTXComReportDM::CountDataByItems)
                        : rtl::TMethod<void()>(this, &TEXLBaseTXComReportDM::CountDataSingle);
}

// Nothing is counted while CountProc is unset.
void TEXLBaseTXComReportDM::RunCount() {
    if (!CountProc) return;
    try {
        CountProc();
    } catch (const std::bad_alloc&) {
        RaiseCountingOutOfMemory();  // after the rows were read: ordering them in AfterCount, say
    }
}

// finish runs once on either path: it closes the progress window, calls AfterCount and, when
// timing is shown, reports the class, title and elapsed time.
void TEXLBaseTXComReportDM::CountDataSingle() {
    BeforeCount();
    std::unique_ptr<TTickInfo> timer;
    if (ShowTiming()) {
        timer = std::make_unique<TTickInfo>();
        timer->Start();
        vcl::MessageBeep(vcl::MB_OK);
    }
    auto finish = [&] {
        CloseProgress();
        AfterCount();
        if (timer) {
            timer->Stop();
            vcl::MessageBeep(vcl::MB_OK);
            ShowKindMsg("Class: " + std::string(ClassType().ClassName()) + "\r\nReport: \"" + Title + "\"\r\nTime creation: \r\n" +
                            timer->ElapsedText(),
                        2);
        }
    };
    try {
        try {
            const std::string text = TranslateAplText(rstr_act_DataCounting);
            OpenProgress(text, 0);
            // A null item counts the whole report in one pass.
            CountItemWatchingMemory(nullptr);
            // A false StepProgress means the user cancelled. UserBreak raises, and the inner
            // handler passes that on without showing a message.
            if (!StepProgress(text)) {
                CloseProgress();
                UserBreak();
            }
        } catch (const std::exception& e) {
            if (!IsUserBreak(e)) ShowMsg("\r\n" + rtl::Trim(ErrorText(e)), "TEXLBaseTXComReportDM.CountData:", 0);
            throw;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Not used by the reports of this system (they count in one pass): each record of the
// items data set becomes an item of the module's own list, and the main query runs for it.
void TEXLBaseTXComReportDM::CountDataByItems() {
    BeforeCount();
    try {
        OwnItems->Clear();
        // ItemList points at the module's own list, which is cleared before each run.
        ItemList = OwnItems.get();
        if (ItemsDataSet && ItemsDataSet->Active()) {
            const std::string text = TranslateAplText(rstr_act_DataCounting);
            OpenProgress(text, ItemsDataSet->RecordCount());
            for (ItemsDataSet->First(); !ItemsDataSet->Eof(); ItemsDataSet->Next()) {
                // The master data set is passed only while HasMaster is set.
                std::unique_ptr<TDBItem> item(CreateItemOfRecord(HasMaster ? MasterDataSet : nullptr, ItemsDataSet));
                TDBItem* counted = item.get();
                // Ownership passes to the list only when Add accepts the item; otherwise the
                // unique_ptr frees it.
                if (OwnItems->Add(counted)) item.release();
                else continue;  // the same object twice is counted once
                CountItemWatchingMemory(counted);
                if (!StepProgress(counted->GetCaption())) UserBreak();
            }
        }
    } catch (...) {
        // AfterCount runs on failure as well, so the count is always closed the same way.
        CloseProgress();
        AfterCount();
        throw;
    }
    CloseProgress();
    AfterCount();
}

void TEXLBaseTXComReportDM::CountItemWatchingMemory(TDBItem* item) {
    try {
        CountItem(item);
    } catch (const std::bad_alloc&) {
        RaiseCountingOutOfMemory();
    }
}

void TEXLBaseTXComReportDM::RaiseCountingOutOfMemory() {
    // The rows the report holds so far are what a narrower run has to stay under.
    db::TDataSet* rows = EXLReport ? EXLReport->DataSet : nullptr;
    // Zero when there is no data set or it is closed.
    RaiseOutOfMemory(TranslateAplText(rstr_act_DataCounting), rows && rows->Active() ? rows->RecordCount() : 0);
}

// The master data set is ignored. The item takes the record's NAME and ID fields.
TDBItem* TEXLBaseTXComReportDM::CreateItemOfRecord(db::TDataSet*, db::TDataSet* itemsDataSet) {
    return new TDBItem(itemsDataSet->FieldByName("NAME")->GetAsString(), itemsDataSet->FieldByName("ID")->GetAsInteger());
}

// The query is rerun only when OnPrepareQuery is assigned and a main query exists. OnProcessQuery
// is called even when the query is null.
void TEXLBaseTXComReportDM::PrepareItem(TDBItem* item) {
    ora::TOraDataSet* query = GetMainQuery();
    if (OnPrepareQuery && query) RunItemQuery(item, query);
    if (OnProcessQuery) OnProcessQuery(item, query);
}

// The query is unprepared so that OnPrepareQuery can change its text or parameters, then prepared
// again before it is opened according to OpenFlags.
void TEXLBaseTXComReportDM::RunItemQuery(TDBItem* item, ora::TOraDataSet* query) {
    query->Close();
    auto* proc = dynamic_cast<ora::TOraStoredProc*>(query);
    auto* sql = dynamic_cast<ora::TOraQuery*>(query);
    if (proc) proc->UnPrepare();
    if (sql) sql->UnPrepare();
    OnPrepareQuery(item, query);
    if (proc) proc->Prepare();
    if (sql) sql->Prepare();
    OpenMainQuery(query);
}

// Open and execute together: a stored procedure without a cursor parameter is executed, anything
// else is opened. Open alone: opened. Execute alone: executed. Neither: nothing is done. Only an
// open reports its outcome, through Active; every other case returns true.
bool TEXLBaseTXComReportDM::OpenMainQuery(ora::TOraDataSet* query) {
    const bool open = (OpenFlags & ofOpen) != 0, execute = (OpenFlags & ofExecute) != 0;
    auto* proc = dynamic_cast<ora::TOraStoredProc*>(query);
    if (open && execute) {
        if (proc && !proc->HasCursorParam()) {
            proc->ExecProc();
            return true;
        }
        query->Open();
        return query->Active();
    }
    if (open) {
        query->Open();
        return query->Active();
    }
    if (execute) {
        if (proc) proc->ExecProc();
        else if (auto* sql = dynamic_cast<ora::TOraQuery*>(query)) sql->ExecSQL();
        return true;
    }
    return true;
}

// ---- the interface

void TEXLBaseTXComReportDM::SetMasterDataSet(db::TDataSet* dataSet) {
    MasterDataSet = dataSet;
    SetHasMaster(dataSet != nullptr);
}

// Both arguments are ignored, and the result is true because Show deals with its own errors.
bool TEXLBaseTXComReportDM::ShowOf(int, int) {
    Show();
    return true;
}

// OnSaveError gets the message text first, then the error is passed on.
bool TEXLBaseTXComReportDM::SaveToFile(const std::string& fileName) {
    try {
        return Save(fileName);
    } catch (const std::exception& e) {
        if (OnSaveError) OnSaveError(ErrorText(e), this);
        throw;
    }
}

bool TEXLBaseTXComReportDM::SaveToFolder(const std::string& folder, const std::string& extension) {
    // A title holding a path delimiter must not reach into another folder.
    std::string title = Title;
    for (char& c : title)
        if (c == '/' || c == '\\') c = '_';
    // The title "Q1/Q2" becomes "Q1_Q2". ExtractFileName keeps only the name part of the cleaned
    // title, and any trailing delimiter on the folder is dropped before "/" is added.
    return SaveToFile(rtl::ExcludeTrailingPathDelimiter(folder) + "/" + rtl::ExtractFileName(CleanFileName(title)) + extension);
}

// The count is kept only so that Release can free the module. The caller always gets
// kComponentRefResult.
int TEXLBaseTXComReportDM::AddRef() noexcept {
    DebugLog(Name() + "\r\n$$ before " + ClassType().ClassName() + "._Addref  RefCount=" + std::to_string(RefCount));
    ++RefCount;
    const int result = kComponentRefResult;
    DebugLog(Name() + "$$ after " + ClassType().ClassName() + "._AddRef  RefCount=" + std::to_string(RefCount));
    return result;
}

// The name is copied first because the module may be freed further down. Only the release that
// brings the count to zero frees it and returns 0.
int TEXLBaseTXComReportDM::Release() noexcept {
    const std::string name = Name();
    DebugLog(name + "\r\n$$ Before " + ClassType().ClassName() + "._Release  RefCount=" + std::to_string(RefCount));
    --RefCount;
    int result = kComponentRefResult;
    DebugLog(rtl::Format("_Release: RefCount=%d result=%d", {RefCount, result}));
    if (RefCount == 0) {
        result = 0;
        DebugLog(name + ": RefCount=0, deleting object...");
        try {
            rtl::TObject::Free(this);
        } catch (...) {
            // A failure while freeing must not reach the code that released its last
            // reference: that code has no module to deal with any more.
        }
        DebugLog("object: deleted");
        return result;
    }
    DebugLog(name + "$$ After " + ClassType().ClassName() + "._Release:  RefCount=" + std::to_string(RefCount));
    return result;
}
