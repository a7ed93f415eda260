/*
 * Data module for the server calls of fast selection. CreateFormComponents builds the RCHECK_ALL
 * and GET_RCHECK_QUERYLIST procedures and the package object. OnCreate marks the list stale and
 * takes the service GUID, and AfterCreate reads the three kind constants. RunRCheckAll sends a
 * statement and leaves the list stale, so the next RCheckExists reopens the query list before
 * locating a name in it.
 */
#include "FormReposit/uRcheckObjectsDM.h"

#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uComFunctions.h"
#include "res/Ucomresources.h"
#include "rtl/Strings.h"

RTL_DEFINE_CLASS(TRcheckObjectsDM, TBaseDM)

namespace {
// The longest statement the server procedure takes.
constexpr std::size_t kMaxStatement = 3994;
}

TRcheckObjectsDM::TRcheckObjectsDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema)
    : TBaseDM(owner, session, schema) {
    SetOldCreateOrder(true);
    OnCreate = vcl::TNotifyEvent(this, &TRcheckObjectsDM::DataModuleCreate);
}

void TRcheckObjectsDM::CreateFormComponents() {
    TBaseDM::CreateFormComponents();
    SP_RCHECK_ALL = vcl::Create<ora::TOraStoredProc>(this);
    SP_RCHECK_ALL->SetName("SP_RCHECK_ALL");
    SP_RCHECK_ALL->SetSession(MainSession);
    SP_RCHECK_ALL->SetStoredProcName("ruv_for53xx.TEMP_SELECT_PACK.RCHECK_ALL");
    // All four inputs are strings, the kind included: GetTypeConst supplies it as text.
    for (const char* p : {"PGUID_SERVICE", "PNAME_QUERY", "PSQL", "PTYPERCHECK"})
        SP_RCHECK_ALL->Params().CreateParam(ora::TOraDataType::String, p, ora::TParamType::ptInput);
    SP_GetRCheckingQueryList = vcl::Create<ora::TOraStoredProc>(this);
    SP_GetRCheckingQueryList->SetName("SP_GetRCheckingQueryList");
    SP_GetRCheckingQueryList->SetSession(MainSession);
    SP_GetRCheckingQueryList->SetStoredProcName("ruv_for53xx.TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST");
    // The cursor is the procedure's result, so its rows become the dataset that RCheckExists
    // searches.
    SP_GetRCheckingQueryList->Params().CreateParam(ora::TOraDataType::Cursor, "RESULT", ora::TParamType::ptResult);
    SP_GetRCheckingQueryList->Params().CreateParam(ora::TOraDataType::String, "PGUID_SERVICE", ora::TParamType::ptInput);
    // Persistent NAME_QUERY field bound to the list, the field Locate searches.
    auto* nameQuery = vcl::Create<db::TStringField>(this);
    nameQuery->SetName("SP_GetRCheckingQueryListNAME_QUERY");
    nameQuery->SetFieldName("NAME_QUERY");
    nameQuery->SetDataType(db::TFieldType::ftString);
    nameQuery->SetSize(50);
    nameQuery->SetRequired(true);
    nameQuery->SetDataSet(SP_GetRCheckingQueryList);
    TEMP_SELECT_PACK = vcl::Create<ora::TOraPackage>(this);
    TEMP_SELECT_PACK->SetName("TEMP_SELECT_PACK");
    TEMP_SELECT_PACK->SetSession(MainSession);
    TEMP_SELECT_PACK->SetPackageName("XXX.TEMP_SELECT_PACK");
}

void TRcheckObjectsDM::DataModuleCreate(rtl::TObject*) {
    // Stale from the start, so the first RCheckExists opens the list.
    ListStale = true;
    ServiceGUID = GetServiceGUID();
}

void TRcheckObjectsDM::AfterCreate() {
    TBaseDM::AfterCreate();
    // Read once here; GetTypeConst later hands out these copies without calling the server.
    AllConst = TEMP_SELECT_PACK->GetVariable("cnstALL").AsString();
    NotConst = TEMP_SELECT_PACK->GetVariable("cnstNOT").AsString();
    InvertConst = TEMP_SELECT_PACK->GetVariable("cnstINVERT").AsString();
}

std::string TRcheckObjectsDM::GetTypeConst(int kind) const {
    switch (kind) {
    case 0: return AllConst;
    case 1: return NotConst;
    case 3: return InvertConst;
    default: return "?????";
    }
}

bool TRcheckObjectsDM::RunRCheckAll(const std::string& queryName, const std::string& statement, int kind) {
    // Set before the length test, so even a refused call makes the next lookup reread the list.
    ListStale = true;
    if (statement.size() > kMaxStatement) {
        ShowMsg(TranslateAplText(rstrOverBufferFilter), TranslateAplText(rstrCouldNotSelectAll), 2);
        return true;
    }
    SP_RCHECK_ALL->ParamByName("PGUID_SERVICE").SetAsString(ServiceGUID);
    // The name is trimmed; the statement is sent exactly as built.
    SP_RCHECK_ALL->ParamByName("PNAME_QUERY").SetAsString(rtl::Trim(queryName));
    SP_RCHECK_ALL->ParamByName("PSQL").SetAsString(statement);
    SP_RCHECK_ALL->ParamByName("PTYPERCHECK").SetAsString(GetTypeConst(kind));
    // Not caught here: a server error reaches the caller.
    SP_RCHECK_ALL->ExecProc();
    return true;
}

void TRcheckObjectsDM::PrepareRCheckList() {
    try {
        // Closed first, so Open runs again with the current GUID; FetchAll loads every row for
        // Locate.
        SP_GetRCheckingQueryList->Close();
        SP_GetRCheckingQueryList->ParamByName("PGUID_SERVICE").SetAsString(ServiceGUID);
        SP_GetRCheckingQueryList->SetFetchAll(true);
        SP_GetRCheckingQueryList->Open();
        // Reached only after Open succeeds; after a failure the flag stays set and the next lookup
        // retries.
        ListStale = false;
    } catch (const std::exception& e) {
        ShowKindBoxActive("TRcheckObjectsDM.PrepareRCheckList: \r\n" + rtl::Trim(e.what()), 1);
    }
}

bool TRcheckObjectsDM::RCheckExists(const std::string& queryName) {
    try {
        if (ListStale) PrepareRCheckList();
        // After a failed reopen this error is shown too, and the answer is False.
        if (!SP_GetRCheckingQueryList->Active())
            throw rtl::Exception(SP_GetRCheckingQueryList->Name() + ": the list of queries could not be opened");
        // Case-insensitive match; a found row also becomes the list's current row.
        return SP_GetRCheckingQueryList->Locate("NAME_QUERY", queryName, db::loCaseInsensitive);
    } catch (const std::exception& e) {
        ShowKindBoxActive("TRcheckObjectsDM.RCheckExists: \r\n" + rtl::Trim(e.what()), 1);
        return false;
    }
}
