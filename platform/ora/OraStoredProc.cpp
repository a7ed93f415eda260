/*
 * Connects a data set to one server procedure that its session knows. Prepare looks the procedure
 * up, then rebuilds the parameter list to the procedure's parameters, with their directions and
 * types. ExecProc hands the list to the session, and OpenCursor runs the procedure and opens the
 * query of its first cursor parameter. A null desc_ means unprepared, so each entry point prepares
 * first.
 */
#include "ora/OraStoredProc.h"

#include "ora/OraError.h"
#include "ora/OraSession.h"

#include "rtl/Strings.h"

namespace ora {

RTL_DEFINE_CLASS(TOraStoredProc, TOraDataSet)

TOraStoredProc::TOraStoredProc(vcl::TComponent* owner) : TOraDataSet(owner) {}

void TOraStoredProc::SetStoredProcName(const std::string& name) {
    // Renaming to the same name keeps the open data set and the preparation.
    if (name == name_) return;
    if (Active()) Close();
    name_ = name;
    desc_ = nullptr;
}

void TOraStoredProc::Prepare() {
    TOraSession& s = CheckSession();
    // Trimming first means a name of blanks only is refused here, before any lookup.
    if (rtl::Trim(name_).empty()) throw EOraError(Where(), "no stored procedure name is given");
    const TProcedureDesc* d = &s.ProcedureByName(name_);
    // Only bound parameters are checked, so a stray parameter that was never given a value does
    // not make preparing fail.
    for (int i = 0; i < params_.Count(); ++i) {
        const TOraParam& p = params_.Items(i);
        const bool known = std::any_of(d->Params.begin(), d->Params.end(), [&](const TProcParamDesc& pd) { return rtl::SameText(pd.Name, p.Name()); });
        if (!known && p.Bound())
            throw EOraError(d->FullName(), "the procedure has no parameter " + p.Name() + " (given to " + Where() + ")");
    }
    std::vector<std::string> names;
    for (const TProcParamDesc& pd : d->Params) names.push_back(pd.Name);
    params_.SetOwnerName(d->FullName());
    params_.Rebuild(names);
    for (const TProcParamDesc& pd : d->Params) {
        TOraParam& p = params_.ParamByName(pd.Name);
        p.SetParamType(pd.Direction);
        // An Unknown type in the description leaves the parameter's data type as it was.
        if (pd.Type != TOraDataType::Unknown) p.SetDataType(pd.Type);
    }
    // Set last, so a throw above leaves the procedure unprepared and the next call tries again.
    desc_ = d;
}

TOraParam& TOraStoredProc::ParamByName(std::string_view name) {
    if (!desc_) Prepare();
    TOraParam* p = params_.FindParam(name);
    if (!p) throw EOraError(desc_->FullName(), "the procedure has no parameter " + std::string(name));
    return *p;
}

void TOraStoredProc::ExecProc() {
    if (!desc_) Prepare();
    CheckSession().CallProcedure(*desc_, params_);
}

bool TOraStoredProc::HasCursorParam() {
    if (!desc_) Prepare();
    for (const TProcParamDesc& pd : desc_->Params)
        if (pd.Type == TOraDataType::Cursor) return true;
    return false;
}

void TOraStoredProc::Execute() {
    if (HasCursorParam()) Open();
    else ExecProc();
}

TOraDataSet::TCursor TOraStoredProc::OpenCursor() {
    ExecProc();
    const TCursorResult* result = nullptr;
    for (const TProcParamDesc& pd : desc_->Params)
        if (pd.Type == TOraDataType::Cursor) {
            result = params_.ParamByName(pd.Name).AsCursor().get();
            // A cursor parameter that came back empty fails here; a procedure without any cursor
            // parameter fails below.
            if (!result) throw EOraError(desc_->FullName(), "the procedure gave no cursor in " + pd.Name);
            break;
        }
    if (!result) throw EOraError(desc_->FullName(), "the procedure gives no cursor to open; use ExecProc");
    TCursor c;
    try {
        TOraSession& s = CheckSession();
        // The cursor's SQL is translated for the engine, and its binds are numbered from 1 in list
        // order.
        c.Statement = s.Connection().Prepare(s.ServerSql(result->Sql));
        for (std::size_t i = 0; i < result->Binds.size(); ++i) c.Statement->Bind(static_cast<int>(i) + 1, result->Binds[i]);
    } catch (const EOraError& e) {
        // Re-raised under the procedure's name, keeping the engine's message and code.
        throw EOraError(desc_->FullName(), e.EngineMessage(), e.ErrorCode());
    }
    c.Hints = result->Columns;
    return c;
}

}  // namespace ora
