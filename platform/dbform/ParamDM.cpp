/*
 * Loads the server's parameter view into the module's list and writes single parameters back. The
 * constructor runs Refresh once. Refresh first nulls every known parameter, then updates known
 * ones or appends new ones in the view's name order, so TDMParam references that callers hold
 * survive a refresh. SaveParam updates the table on the server first and only then the value in
 * memory.
 */
#include "dbform/ParamDM.h"

#include "db/Fields.h"
#include "ora/OraError.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "rtl/Exceptions.h"

#include <memory>

namespace {

// The query has no owner; TObjectFree frees it when the returned pointer goes out of scope.
std::unique_ptr<ora::TOraQuery, rtl::TObjectFree> Query(ora::TOraSession* session, const std::string& sql) {
    std::unique_ptr<ora::TOraQuery, rtl::TObjectFree> q(vcl::Create<ora::TOraQuery>(nullptr));
    q->SetSession(session);
    q->SetSQLText(sql);
    return q;
}

}  // namespace

TParamDM::TParamDM(ora::TOraSession* session, std::string schema) : session_(session), schema_(std::move(schema)) {
    Refresh();
}

void TParamDM::Refresh() {
    // FetchAll makes Open read every row. Reads come from the V_PARAMS view, while SaveParam
    // writes to the PARAMS table.
    auto q = Query(session_, "SELECT NAME, VALUE, PARAM_TYPE, DESCRIPTION FROM " + schema_ + ".V_PARAMS ORDER BY NAME");
    q->SetFetchAll(true);
    q->Open();
    db::TField* name = q->FieldByName("NAME");
    db::TField* value = q->FieldByName("VALUE");
    db::TField* type = q->FieldByName("PARAM_TYPE");
    db::TField* description = q->FieldByName("DESCRIPTION");
    // Parameters handed out earlier stay valid: they take their new values in place, and
    // one the table no longer has reads as null.
    for (int i = 0; i < params_.Count(); ++i) params_.Items(i).SetValue(rtl::Variant::Null());
    for (q->First(); !q->Eof(); q->Next()) {
        // Values are kept as text. Conversion to a number or Boolean happens only in the TDMParam
        // accessors.
        const rtl::Variant v = value->IsNull() ? rtl::Variant::Null() : rtl::Variant(value->GetAsString());
        // For a parameter already known, only its value changes; its type and description keep
        // what the first read gave.
        if (TDMParam* known = params_.FindParam(name->GetAsString())) {
            known->SetValue(v);
            continue;
        }
        const std::string t = type->GetAsString();
        // An empty PARAM_TYPE counts as 'S', and only the first character is kept, so "INT"
        // becomes 'I'.
        params_.Add(name->GetAsString(), t.empty() ? 'S' : t[0], v, description->GetAsString());
    }
}

std::string TParamDM::GetParamText(const std::string& name, const std::string& defaultText) {
    const TDMParam* p = params_.FindParam(name);
    return p && !p->IsNull() ? p->AsString() : defaultText;
}

void TParamDM::SaveParam(const std::string& name, const std::string& value) {
    // The lookup comes first, so an unknown name raises before any statement runs.
    TDMParam& p = ParamByName(name);
    auto q = Query(session_, "UPDATE " + schema_ + ".PARAMS SET VALUE = :PVALUE WHERE NAME = :PNAME");
    q->ParamByName("PVALUE").SetValue(value.empty() ? rtl::Variant::Null() : rtl::Variant(value));
    // The name bound here is the stored spelling, not the caller's, since the lookup ignores case.
    q->ParamByName("PNAME").SetAsString(p.Name());
    q->ExecSQL();
    // This is reached only when ExecSQL did not raise, so a failed update leaves the old value in
    // memory.
    p.SetValue(value.empty() ? rtl::Variant::Null() : rtl::Variant(value));
}

TDMParam& TParamDM::ParamByName(const std::string& name) {
    if (TDMParam* p = params_.FindParam(name)) return *p;
    throw rtl::Exception("The server-side settings have no parameter \"" + name + "\"");
}
