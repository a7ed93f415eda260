/*
 * Sends the chosen cards, service points, services and bonus schemes to stored procedures of the
 * server's report package, and clears the data types sent once the reports are done. Each send
 * records its data-type key in the pending list cleanups_ unless the key is already there.
 * ClearDataType and RunCleanups then take keys back off that list, and BeforeDestruction runs
 * whatever is left. The data-type keys and the ownership codes are read from the parameter module
 * in Construct, so Construct must run before any send.
 */
#include "VURovavu/RUV_FormReposit/uRuv_ComDataModule.h"

#include "ComUnits/uComDBFormLibInt.h"
#include "FormReposit/uOracleBaseTypes.h"

#include "ora/OraSession.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <exception>

RTL_DEFINE_CLASS(TRuv_DataModule, TBaseDM)

namespace {

constexpr const char* kRuvComDataModuleUnit = "VURovavu/RUV_FormReposit/uRuv_ComDataModule";

// One table for the whole process: each module's Construct rewrites its Value fields, so the codes
// are those read by the module built last. The names are fixed here, and the values stay empty
// until a module is constructed.
std::vector<TCorrespondence_Str_Name>& Kinds() {
    static std::vector<TCorrespondence_Str_Name> kinds = {{"", "ALL_EM"}, {"", "ALL_EXT"}, {"", "INT_EM"},
                                                         {"", "EXT_EM"}, {"", "EXT_FIL"}, {"", "INT_FIL"}};
    return kinds;
}

}  // namespace

const std::vector<TCorrespondence_Str_Name>& TRuv_DataModule::POSKinds() { return Kinds(); }

TRuv_DataModule::TRuv_DataModule(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema)
    : TBaseDM(owner, session, schema) {}

void TRuv_DataModule::CreateFormComponents() {
    // The inherited components come first, so MainSession is available to the procedures made
    // below.
    TBaseDM::CreateFormComponents();
    SetOldCreateOrder(true);
    struct TDef {
        ora::TOraStoredProc** Target;
        const char* Name;
        const char* Proc;
    };
    // Each row binds a member pointer to a component name and a stored procedure name. The loop
    // then creates, names and connects the procedures one by one.
    const TDef defs[] = {
        {&SP_FilArrayTableCard, "SP_FilArrayTableCard", "XXX.RUV_REPORT_TEMP_PACK.GET_SELECT_CARDLIST"},
        {&SP_FilArrayTablePOS, "SP_FilArrayTablePOS", "XXX.RUV_REPORT_TEMP_PACK.GET_SELECT_POSLIST"},
        {&SP_FilArrayTableService, "SP_FilArrayTableService", "XXX.RUV_REPORT_TEMP_PACK.GET_SELECT_SERVICELIST"},
        {&SP_FilArrayTableSrvType, "SP_FilArrayTableSrvType", "XXX.RUV_REPORT_TEMP_PACK.GET_SELECT_SERVICELIST_TYPE"},
        {&SP_FilArrayTableShem, "SP_FilArrayTableShem", "XXX.RUV_REPORT_TEMP_PACK.GET_SELECT_SHEM_LIST"},
        {&SP_ClearOfDataType, "SP_ClearOfDataType", "XXX.RUV_REPORT_TEMP_PACK.CLEAR_OF_DATATYPE"},
    };
    for (const TDef& d : defs) {
        // The module is the owner of each procedure, so the procedure goes when the module goes.
        auto* sp = vcl::Create<ora::TOraStoredProc>(this);
        sp->SetName(d.Name);
        sp->SetSession(MainSession);
        sp->SetStoredProcName(d.Proc);
        *d.Target = sp;
    }
}

void TRuv_DataModule::Construct() {
    TBaseDM::Construct();
    // The parameter module must be in place before the ParamValue calls below, which read through
    // it.
    ParamDM = GetIntParamDM(Session, Shema);
    dtCLIENT = ParamValue("dtCLIENT");
    dtSERVICE = ParamValue("dtSERVICE");
    dtPOS = ParamValue("dtPOS");
    dtGRPOS = ParamValue("dtGRPOS");
    dtCARD = ParamValue("dtCARD");
    dtSHEM = ParamValue("dtSHEM");
    // Fills each ownership code from the parameter of the same name. A missing parameter raises an
    // error, so the module is not built with some codes unread.
    for (TCorrespondence_Str_Name& row : Kinds()) row.Value = ParamValue(row.Name);
}

void TRuv_DataModule::BeforeDestruction() {
    // The last chance for the pending clears; what still fails is shown, never raised.
    try {
        // Errors cannot leave the destruction path. A failure is shown as a message, and a failure
        // of the message itself is dropped, so the inherited BeforeDestruction below still runs.
        RunCleanups();
    } catch (const std::exception& e) {
        try {
            ShowMsg(e.what(), TranslateAplText(rstrError), 1);
        } catch (...) {
        }
    } catch (...) {
    }
    TBaseDM::BeforeDestruction();
}

std::string TRuv_DataModule::ParamValue(const std::string& name) { return ParamDM->ParamByName(name).AsString(); }

std::string TRuv_DataModule::GetPOSKindValue(const std::string& name) const {
    for (const TCorrespondence_Str_Name& row : Kinds())
        if (rtl::AnsiSameText(row.Name, name)) return row.Value;
    return std::string();
}

bool TRuv_DataModule::WarnEmpty(const std::string& text) {
    // Always answers false, so a caller can return the warning's result as its refusal to send.
    ShowMsg(text + "!", TranslateAplText(rstr_IncorrectParams), 0);
    return false;
}

bool TRuv_DataModule::Send(ora::TOraStoredProc* proc, const char* listParam, TDBItemList* list, bool allowAll,
                           int subPos, const std::string* dataType, const std::string& cleanup) {
    // A null list counts as an empty one. The empty local list stands in for a null one, because
    // TOracleDBItem takes a list and not a pointer.
    const bool empty = !list || list->Count() == 0;
    TDBItemList none;
    const TOracleDBItem items(Session, subPos, list ? *list : none, Shema);
    proc->UnPrepare();
    // The server takes every record only when the caller allows it and nothing was chosen. For
    // example, allowAll with three chosen cards sends 0 and the three cards, while allowAll with
    // no cards sends 1.
    proc->ParamByName("ALL_RECORD").SetValue(rtl::Variant(allowAll && empty ? 1 : 0));
    proc->ParamByName(listParam).SetAsObject(items.ArrayObject);
    // Only the typed service list has a DATA_TYPE parameter, so only that send passes a non-null
    // data type.
    if (dataType) proc->ParamByName("DATA_TYPE").SetValue(rtl::Variant(*dataType));
    proc->Prepare();
    proc->ExecProc();
    // A type already pending (a clear that failed before) is cleared once.
    if (!cleanup.empty() && std::find(cleanups_.begin(), cleanups_.end(), cleanup) == cleanups_.end())
        cleanups_.push_back(cleanup);
    return true;
}

bool TRuv_DataModule::ToSendBaseCardList(TDBItemList* cards, bool allowAll) {
    // With nothing chosen and no permission for all records, the operator is warned and nothing
    // reaches the server.
    if ((!cards || cards->Count() == 0) && !allowAll) return WarnEmpty(TranslateAplText(rstr_msg_CardsNotChosen));
    if (cards && cards->Count() > 0)
        rtl::Assert(cards->PosSubParam >= 0,
                    "TRuv_DataModule.ToSendBaseCardList: pCardsList.PosSubParam=-1!!!\nPosSubParam - позиция в списке, "
                    "где хранится содержимое поля \"CLIENT_ID\".",
                    kRuvComDataModuleUnit, 741);
    // A null list passes a sub-position of -1 to TOracleDBItem. A list that is not empty has
    // already been asserted to have a non-negative one.
    return Send(SP_FilArrayTableCard, "PID_CARDLIST", cards, allowAll, cards ? cards->PosSubParam : -1, nullptr, dtCARD);
}

bool TRuv_DataModule::ToSendBaseCardList(const TDBItem* card, bool allowAll) {
    // Wraps a single card as a one-item list so that it takes the same path as a chosen list.
    rtl::Assert(card != nullptr, "TRuv_DataModule.ToSendBaseCardList: pCard(TDBItem)=nil !!!", kRuvComDataModuleUnit, 348);
    TDBItemList list;
    auto* copy = new TDBItem();
    copy->Assign(*card);
    list.Add(copy);
    list.PosSubParam = 1;
    return ToSendBaseCardList(&list, allowAll);
}

bool TRuv_DataModule::ToSendBasePOSList(TDBItemList* points, bool allowAll) {
    if ((!points || points->Count() == 0) && !allowAll) return WarnEmpty(TranslateAplText(rstr_NotSelectPOS));
    if (points && points->Count() > 0)
        rtl::Assert(points->PosSubParam >= 0,
                    "TRuv_DataModule.ToSendBasePOSList: pPOSList.PosSubParam=-1!!!\nPosSubParam - позиция в списке, где "
                    "хранится содержимое поля \"POS_DEPARTMENT\".",
                    kRuvComDataModuleUnit, 560);
    return Send(SP_FilArrayTablePOS, "PID_POSLIST", points, allowAll, points ? points->PosSubParam : -1, nullptr, dtPOS);
}

bool TRuv_DataModule::ToSendServiceList(TDBItemList* services, bool allowAll) {
    if ((!services || services->Count() == 0) && !allowAll) return WarnEmpty(TranslateAplText(rstr_NotSelectServices));
    // Services go without a sub-position (-1), as do the typed services and the schemes below.
    return Send(SP_FilArrayTableService, "PID_SERVICELIST", services, allowAll, -1, nullptr, dtSERVICE);
}

bool TRuv_DataModule::ToSendServiceListOfType(TDBItemList* services, bool allowAll, const std::string& dataType) {
    if ((!services || services->Count() == 0) && !allowAll) return WarnEmpty(TranslateAplText(rstr_NotSelectServices));
    // This send queues no clean-up, so its data type is cleared only by an explicit ClearDataType.
    return Send(SP_FilArrayTableSrvType, "PID_SERVICELIST", services, allowAll, -1, &dataType, std::string());
}

bool TRuv_DataModule::ToSendSchemeList(TDBItemList* schemes, bool allowAll) {
    // The scheme list uses the services' warning text when nothing is chosen.
    if ((!schemes || schemes->Count() == 0) && !allowAll) return WarnEmpty(TranslateAplText(rstr_NotSelectServices));
    return Send(SP_FilArrayTableShem, "PID_SHEM_LIST", schemes, allowAll, -1, nullptr, dtSHEM);
}

void TRuv_DataModule::RunClear(const std::string& dataType) {
    // The procedure is unprepared before its parameter is set and prepared again after, the same
    // order that Send follows.
    SP_ClearOfDataType->UnPrepare();
    SP_ClearOfDataType->ParamByName("PDATA_TYPE").SetValue(rtl::Variant(dataType));
    SP_ClearOfDataType->Prepare();
    SP_ClearOfDataType->ExecProc();
}

void TRuv_DataModule::ClearDataType(const std::string& dataType) {
    // RunClear comes first: when it raises, the exception leaves before the erase, so the key
    // stays pending.
    RunClear(dataType);
    auto it = std::find(cleanups_.begin(), cleanups_.end(), dataType);
    if (it != cleanups_.end()) cleanups_.erase(it);
}

// For example, if A, B and C are pending and B's clear fails, A and C are cleared, only B stays
// pending, and B's error is raised after C has run.
void TRuv_DataModule::RunCleanups() {
    // A step leaves the list only once its clear has run: one that fails stays for the
    // next clean-up, and the steps after it are still tried.
    std::deque<std::string> failed;
    std::exception_ptr first;
    while (!cleanups_.empty()) {
        const std::string dataType = cleanups_.front();
        try {
            RunClear(dataType);
        } catch (...) {
            failed.push_back(dataType);
            // Only the first failure is kept and rethrown. The errors of later failing steps are
            // dropped, although their keys stay pending.
            if (!first) first = std::current_exception();
        }
        cleanups_.pop_front();
    }
    cleanups_ = std::move(failed);
    if (first) std::rethrow_exception(first);
}
