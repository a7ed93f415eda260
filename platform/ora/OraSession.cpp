/*
 * Holds one engine connection and everything registered for it: server procedures, SQL functions,
 * package variables, object types and the schema table. Connection connects on first use.
 * Translate and ServerSql turn Oracle-dialect text into engine text and cache the results,
 * PrepareBound and BindParams bind parameter values, and ExecSQL dispatches statements, running
 * blocks step by step through CallProcedure. RunInTransaction gives each unit of work a
 * transaction or, when one is already open, a savepoint. The session tracks its data sets so that
 * disconnect, rollback and destruction can close, drain or release their cursors first.
 */
#include "ora/OraSession.h"

#include "ora/OraDataSet.h"
#include "ora/OraDialect.h"
#include "ora/OraError.h"

#include "rtl/Strings.h"

#include <algorithm>

namespace ora {

RTL_DEFINE_CLASS(TOraSession, vcl::TComponent)

namespace {

// The process-wide default session; the destructor clears it when it points to the session being
// destroyed.
TOraSession* gDefaultSession = nullptr;

std::string Up(std::string_view s) { return rtl::UpperCase(s); }

// Splits a dotted name into trimmed upper-case parts: " hr . pkg.proc" gives HR, PKG and PROC; a
// name with no dot gives one part, and adjacent dots give an empty part.
std::vector<std::string> SplitDots(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        parts.push_back(Up(rtl::Trim(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start))));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Builds the engine's name for a registered function from its key by doubling each dot: key
// HR.PKG.F becomes ORA_F_HR__PKG__F.
std::string EngineFunctionName(const std::string& key) {
    std::string r = "ORA_F_";
    for (char c : key) r += c == '.' ? std::string("__") : std::string(1, c);
    return r;
}

}  // namespace

// ------------------------------------------------------------------ call context

IEngineConnection& TCallContext::Db() const { return session_.Connection(); }

// A name the procedure's parameter list lacks is raised under the procedure's full name.
TOraParam& TCallContext::Param(std::string_view name) const {
    TOraParam* p = params_.FindParam(name);
    if (!p) throw EOraError(desc_.FullName(), "the procedure has no parameter " + std::string(name));
    return *p;
}

const rtl::Variant& TCallContext::Arg(std::string_view name) const {
    // Empty strings are answered with a reference to this value, so it must outlive every caller,
    // which a function-local static does.
    static const rtl::Variant null = rtl::Variant::Null();
    const TOraParam& p = Param(name);
    if (p.Value().IsString() && p.Value().AsString().empty()) return null;  // '' is NULL
    return p.Value();
}

std::string TCallContext::ArgText(std::string_view name) const {
    const rtl::Variant& v = Arg(name);
    if (v.IsClear()) return "";
    if (v.IsString()) return v.AsString();
    // Non-string values are read as doubles and written with OraNumberText; NULL gives an empty
    // string.
    return OraNumberText(v.AsDouble());
}

double TCallContext::ArgFloat(std::string_view name) const {
    const rtl::Variant& v = Arg(name);
    if (v.IsClear()) return 0.0;
    // String arguments must parse whole after trimming: " 12.5 " gives 12.5, while "12x" or a
    // blank string raises; NULL gives 0.
    if (v.IsString()) {
        const std::string s = rtl::Trim(v.AsString());
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (s.empty() || *end) Raise("the parameter " + std::string(name) + " is not a number: \"" + s + "\"");
        return d;
    }
    return v.AsDouble();
}

const TOraObject* TCallContext::ArgObject(std::string_view name) const { return Param(name).AsObject().get(); }

void TCallContext::SetOut(std::string_view name, const rtl::Variant& value) { Param(name).SetValue(value); }

void TCallContext::SetCursor(std::string_view name, TCursorResult cursor) {
    Param(name).SetAsCursor(std::make_shared<TCursorResult>(std::move(cursor)));
}

void TCallContext::Raise(const std::string& message) const { throw EOraError(desc_.FullName(), message); }

// ------------------------------------------------------------------ session

TOraSession::TOraSession(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TOraSession::~TOraSession() {
    if (gDefaultSession == this) gDefaultSession = nullptr;
    // Data sets release their statements before the cached statements and the connection go, and
    // the loop runs over a copy so a call that changes the list does not disturb it.
    for (TOraDataSet* ds : std::vector<TOraDataSet*>(dataSets_)) ds->ReleaseStatement();
    cached_.clear();
    db_.reset();
}

TOraSession* TOraSession::DefaultSession() noexcept { return gDefaultSession; }
void TOraSession::SetDefaultSession(TOraSession* session) noexcept { gDefaultSession = session; }

void TOraSession::SetServer(const std::string& v) {
    if (v == server_) return;
    if (Connected()) Disconnect();
    server_ = v;
}

std::string TOraSession::Schema() const { return Up(rtl::Trim(schema_.empty() ? username_ : schema_)); }

void TOraSession::Connect() {
    if (Connected()) return;
    // BeforeConnect runs before any check, so a handler can still set the server.
    if (BeforeConnect) BeforeConnect(this);
    if (neverConnect_)
        throw EOraError(Name(), "this session is a placeholder that never connects; the component must work on the console's session");
    if (server_.empty()) throw EOraError(Name(), "no database file is given (Server is empty)");
    auto db = OpenEngineConnection(server_, TEngineOptions{false, busyTimeoutMs_});
    db_ = std::move(db);
    try {
        // Translations are dropped on each connect since they were made with the previous
        // connection's dialect.
        translations_.clear();
        serverSql_.clear();
        // On SQLite the Oracle functions and the registered SQL functions are installed into the
        // connection; other engines learn the user through a session setting.
        if (db_->Dialect() == TSqlDialect::SQLite) {
            RegisterDialectFunctions(*db_, [this] { return username_; });
            RegisterEngineFunctions();
        } else {
            // USER of the statements is the console's user, as the embedded edition answers it.
            auto st = db_->Prepare("SELECT set_config('ora.user', ?1, false)");
            st->Bind(1, username_);
            st->Step();
        }
        LoadSchemas();
        // Hooks run over a copy, so a hook that adds another hook does not disturb the loop.
        for (const auto& hook : std::vector<std::function<void(TOraSession&)>>(connectHooks_)) hook(*this);
    } catch (...) {
        cached_.clear();
        db_.reset();
        throw;
    }
    if (AfterConnect) AfterConnect(this);
}

void TOraSession::Disconnect() {
    if (!Connected()) return;
    // Active data sets close first, then every data set releases its statement, all before the
    // connection goes; the explicit transaction flag and savepoint depth return to zero since no
    // connection remains.
    for (TOraDataSet* ds : std::vector<TOraDataSet*>(dataSets_))
        if (ds->Active()) ds->Close();
    for (TOraDataSet* ds : std::vector<TOraDataSet*>(dataSets_)) ds->ReleaseStatement();
    cached_.clear();
    db_.reset();
    explicitTxn_ = false;
    savepointDepth_ = 0;
}

IEngineConnection& TOraSession::Connection() {
    if (!db_) Connect();  // a placeholder session raises here
    return *db_;
}

void TOraSession::LoadSchemas() {
    schemas_.clear();
    // Without the ORA$SCHEMAS table schemas_ stays empty, and SchemaPrefix then knows only the
    // session's own schema.
    if (!db_->TableExists("ORA$SCHEMAS")) return;
    auto st = db_->Prepare(ServerSql("SELECT NAME, TABLE_PREFIX FROM \"ORA$SCHEMAS\""));
    while (st->Step()) schemas_[Up(st->ColumnText(0))] = std::string(st->ColumnText(1));
}

std::optional<std::string> TOraSession::SchemaPrefix(std::string_view schema) const {
    const std::string s = Up(schema);
    // With no schema table only the session's schema exists, with an empty prefix; any other name
    // gives nullopt.
    if (schemas_.empty()) {
        if (s == Schema()) return std::string();
        return std::nullopt;
    }
    if (auto it = schemas_.find(s); it != schemas_.end()) return it->second;
    return std::nullopt;
}

// ------------------------------------------------------------------ transactions

void TOraSession::StartTransaction() {
    IEngineConnection& c = Connection();
    // Only a transaction this method opened counts as already open, so a second StartTransaction
    // raises.
    if (c.InTransaction()) {
        if (explicitTxn_) throw EOraError(Name(), "a transaction is already open");
        c.Commit();  // work left open with AutoCommit off is committed first
    }
    c.Begin();
    explicitTxn_ = true;
}

void TOraSession::Commit() {
    // Without a connection this does nothing and does not connect.
    if (!db_) return;
    if (db_->InTransaction()) db_->Commit();
    explicitTxn_ = false;
}

void TOraSession::Rollback() {
    if (!db_) return;
    // A rollback stops the cursors still reading; they read their rows to the end first.
    for (TOraDataSet* ds : std::vector<TOraDataSet*>(dataSets_)) ds->FetchRemaining();
    db_->Rollback();
    explicitTxn_ = false;
}

bool TOraSession::InTransaction() const { return db_ && db_->InTransaction(); }

void TOraSession::RunInTransaction(const std::function<void()>& work) {
    IEngineConnection& c = Connection();
    // Inside an open transaction the work runs under a numbered savepoint: the first nested call
    // uses ora_call_1, one inside it ora_call_2, and the depth is restored on both paths.
    if (c.InTransaction()) {
        const std::string sp = "ora_call_" + std::to_string(++savepointDepth_);
        c.Savepoint(sp);
        try {
            work();
        } catch (...) {
            // Errors while undoing are swallowed so the work's own exception is what reaches the
            // caller.
            try {
                c.RollbackToSavepoint(sp);
                c.ReleaseSavepoint(sp);
            } catch (...) {
            }
            --savepointDepth_;
            throw;
        }
        c.ReleaseSavepoint(sp);
        --savepointDepth_;
        return;
    }
    c.Begin();
    try {
        work();
    } catch (...) {
        try {
            for (TOraDataSet* ds : std::vector<TOraDataSet*>(dataSets_)) ds->FetchRemaining();
            c.Rollback();
        } catch (...) {
        }
        throw;
    }
    // With AutoCommit off the transaction stays open after the work succeeds; a later Commit or
    // StartTransaction ends it.
    if (autoCommit_) c.Commit();
}

IEngineStatement& TOraSession::Cached(const std::string& sql) {
    // Statements are keyed by their Oracle-dialect text and prepared once; each use resets them
    // and clears old bindings so no values carry over.
    auto it = cached_.find(sql);
    if (it == cached_.end()) {
        const std::string engineSql = ServerSql(sql);
        it = cached_.emplace(sql, Connection().Prepare(engineSql)).first;
    }
    it->second->Reset();
    it->second->ClearBindings();
    return *it->second;
}

// ------------------------------------------------------------------ statements

const std::string& TOraSession::ServerSql(const std::string& sql) {
    // Connects first because translation needs the connection's dialect.
    Connection();
    if (auto it = serverSql_.find(sql); it != serverSql_.end()) return it->second;
    std::string engineSql;
    try {
        engineSql = TranslateServerSql(sql, *this, db_->Dialect()).Sql;
    } catch (const ETranslateError& e) {
        // The first 80 characters of the trimmed text name the failing statement.
        throw EOraError(rtl::Trim(sql).substr(0, 80), "the server's statement is not understood: " + e.EngineMessage());
    }
    // Statements made afresh for every call must not pile up.
    if (serverSql_.size() >= 1024) serverSql_.clear();
    return serverSql_.emplace(sql, std::move(engineSql)).first->second;
}

void TOraSession::ExecServer(const std::string& script) {
    // A script is split into statements, each translated and executed in turn; a failure stops the
    // rest.
    for (const std::string& statement : SplitStatements(script)) Connection().Execute(ServerSql(statement));
}

std::unique_ptr<IEngineStatement> TOraSession::PrepareBound(const TTranslation& t, const TOraParams& params) {
    std::vector<std::pair<std::string, rtl::Variant>> values;
    // Each pre-call evaluates a server function before the statement runs: its argument
    // expressions are selected in one statement with the caller's parameters bound, so args :A and
    // 1+2 give "SELECT :A, 1+2", and the function's result is kept under its bind name.
    for (const TPreCall& pre : t.PreCalls) {
        auto it = sqlFunctions_.find(Key(pre.Schema, pre.Object));
        if (it == sqlFunctions_.end()) throw EOraError(pre.Schema + "." + pre.Object, "the server function does not exist");
        std::vector<rtl::Variant> args;
        if (!pre.Args.empty()) {
            std::string select = "SELECT ";
            for (std::size_t i = 0; i < pre.Args.size(); ++i) select += (i ? ", " : "") + pre.Args[i];
            auto st = Connection().Prepare(select);
            BindParams(*st, params);
            st->Step();
            for (int i = 0; i < st->ColumnCount(); ++i) args.push_back(st->ColumnValue(i));
        }
        values.emplace_back(pre.Bind, it->second.Fn(args));
    }
    auto st = Connection().Prepare(t.Sql);
    BindParams(*st, params);
    // Pre-call results are bound after BindParams, so they replace whatever was first bound to a
    // placeholder of that name.
    for (const auto& [bind, value] : values)
        for (int i = 1; i <= st->ParamCount(); ++i)
            if (rtl::SameText(st->ParamName(i), bind)) st->Bind(i, value);
    return st;
}

std::shared_ptr<const TTranslation> TOraSession::Translate(const std::string& oracleSql, const std::string& where) {
    // Cached by the exact Oracle text, so texts differing only in spacing or case are translated
    // separately.
    if (auto it = translations_.find(oracleSql); it != translations_.end()) return it->second;
    std::shared_ptr<const TTranslation> t;
    try {
        t = std::make_shared<const TTranslation>(ora::Translate(oracleSql, *this, Dialect()));
    } catch (const ETranslateError& e) {
        throw EOraError(where, "the statement is not understood: " + e.EngineMessage());
    }
    // Texts made afresh for every call (a statement with values in it) must not pile up.
    if (translations_.size() >= 512) translations_.clear();
    translations_.emplace(oracleSql, t);
    return t;
}

namespace {

// Turns a parameter into its engine value: unset values and empty strings become NULL, and
// booleans become the integers 1 and 0.
rtl::Variant BindValueOf(const TOraParam& p) {
    const rtl::Variant& v = p.Value();
    if (v.IsClear()) return rtl::Variant::Null();
    if (v.IsString() && v.AsString().empty()) return rtl::Variant::Null();  // '' is NULL
    if (v.VarType() == rtl::varBoolean) return rtl::Variant(static_cast<long long>(v.AsBoolean() ? 1 : 0));
    return v;
}

}  // namespace

void BindParams(IEngineStatement& st, const TOraParams& params) {
    // Every engine placeholder is bound by name; one with no matching parameter gets NULL rather
    // than keeping an earlier value.
    for (int i = 1; i <= st.ParamCount(); ++i) {
        const TOraParam* p = params.FindParam(st.ParamName(i));
        st.Bind(i, p ? BindValueOf(*p) : rtl::Variant::Null());
    }
}

std::int64_t TOraSession::ExecSQL(const std::string& oracleSql, TOraParams& params, const std::string& where) {
    // Without a where name, the first 60 characters of the trimmed text name the statement in
    // errors.
    const std::string name = where.empty() ? rtl::Trim(oracleSql).substr(0, 60) : where;
    const auto t = Translate(oracleSql, name);
    // COMMIT and ROLLBACK act on the session's transaction and a PL/SQL block runs step by step;
    // these report 0 rows.
    switch (t->Kind) {
    case TStatementKind::Commit: Commit(); return 0;
    case TStatementKind::Rollback: Rollback(); return 0;
    case TStatementKind::Block: RunBlock(*t, params, name); return 0;
    default: break;
    }
    std::int64_t changed = 0;
    try {
        RunInTransaction([&] {
            auto st = PrepareBound(*t, params);
            // All rows are stepped through and discarded; a select reports 0 changed rows.
            while (st->Step()) {
            }
            changed = t->Kind == TStatementKind::Select ? 0 : Connection().Changes();
        });
    } catch (const EOraError& e) {
        // Errors raised without a name, or named by the engine text, are renamed after the
        // statement; errors already naming something else, such as a procedure, pass unchanged.
        if (e.Where().empty() || e.Where() == t->Sql) throw EOraError(name, e.EngineMessage(), e.ErrorCode());
        throw;
    }
    return changed;
}

void TOraSession::RunBlock(const TTranslation& t, TOraParams& params, const std::string& where) {
    // Evaluates one expression as "SELECT expr" with the caller's parameters bound and answers its
    // first column.
    auto evaluate = [&](const std::string& sql) {
        auto st = Connection().Prepare("SELECT " + sql);
        BindParams(*st, params);
        st->Step();
        return st->ColumnValue(0);
    };
    auto call = [&](const TBlockStep& step) {
        const TProcedureDesc* proc = FindProcedure(step.Schema, step.Object);
        if (!proc) throw EOraError(where, "the server procedure " + step.Schema + "." + step.Object + " does not exist");
        TOraParams args;
        args.SetOwnerName(proc->FullName());
        std::vector<const TProcParamDesc*> formal;
        // A function's RESULT takes no argument position, so positional arguments count from the
        // first real parameter.
        for (const auto& d : proc->Params)
            if (d.Direction != TParamType::ptResult) formal.push_back(&d);
        std::size_t position = 0;
        std::vector<std::pair<const TProcParamDesc*, std::string>> bareBinds;
        for (const TCallArg& a : step.Args) {
            const TProcParamDesc* d = nullptr;
            if (!a.Name.empty()) {
                for (const auto* f : formal)
                    if (f->Name == a.Name) d = f;
                if (!d) throw EOraError(where, "the procedure " + proc->FullName() + " has no parameter " + a.Name);
            } else {
                // Positional arguments fill parameters in order; one more than the procedure takes
                // is an error, as with three arguments for two parameters.
                if (position >= formal.size())
                    throw EOraError(where, "too many arguments for " + proc->FullName() + " (it takes " +
                                               std::to_string(formal.size()) + ")");
                d = formal[position++];
            }
            TOraParam& p = args.CreateParam(d->Type, d->Name, d->Direction);
            // A bare bind shares the caller's parameter value, takes the formal direction and,
            // when untyped, the formal type, and is remembered so out values can be copied back.
            if (!a.BareBind.empty()) {
                TOraParam& src = params.ParamByName(a.BareBind);
                p.Assign(src);
                p.SetParamType(d->Direction);
                if (p.DataType() == TOraDataType::Unknown) p.SetDataType(d->Type);
                bareBinds.emplace_back(d, a.BareBind);
            } else {
                p.SetValue(evaluate(a.Sql));
            }
        }
        CallProcedure(*proc, args);
        // After the call only OUT and IN OUT values flow back into the caller's parameters.
        for (const auto& [d, bind] : bareBinds)
            if (d->Direction == TParamType::ptOutput || d->Direction == TParamType::ptInputOutput)
                params.ParamByName(bind).Assign(args.ParamByName(d->Name));
        // For an assignment from a function the RESULT goes into the target, which keeps its own
        // parameter direction.
        if (!step.Target.empty()) {
            TOraParam* result = args.FindParam("RESULT");
            if (!result) throw EOraError(where, proc->FullName() + " is a procedure and gives no value to assign");
            TOraParam& target = params.ParamByName(step.Target);
            const TParamType keep = target.ParamType();
            target.Assign(*result);
            target.SetParamType(keep);
        }
    };
    // A block that commits or rolls back handles its own transaction and runs without a wrapper,
    // and an empty block runs directly as well.
    bool ownsTransaction = true;
    for (const TBlockStep& s : t.Steps)
        if (s.Kind == TBlockStep::TKind::Commit || s.Kind == TBlockStep::TKind::Rollback) ownsTransaction = false;
    auto run = [&] {
        for (const TBlockStep& s : t.Steps) {
            switch (s.Kind) {
            case TBlockStep::TKind::Null: break;
            case TBlockStep::TKind::Commit: Commit(); break;
            case TBlockStep::TKind::Rollback: Rollback(); break;
            case TBlockStep::TKind::Call: call(s); break;
            case TBlockStep::TKind::Assign:
                if (!s.Object.empty()) call(s);
                else params.ParamByName(s.Target).SetValue(evaluate(s.Sql));
                break;
            }
        }
    };
    // The whole block is one unit of work unless it commits or rolls back itself.
    if (ownsTransaction && !t.Steps.empty()) RunInTransaction(run);
    else run();
}

// ------------------------------------------------------------------ server objects

std::string TOraSession::Key(std::string_view schema, std::string_view object) const { return Up(schema) + "." + Up(object); }

// Names are upper-cased so lookups through Key match any case; registering a name again replaces
// it, and translations are dropped because the translator is given this session and may depend on
// what is registered.
void TOraSession::RegisterProcedure(TProcedureDesc desc) {
    desc.Schema = Up(desc.Schema);
    desc.Object = Up(desc.Object);
    for (auto& p : desc.Params) p.Name = Up(p.Name);
    const std::string key = desc.Schema + "." + desc.Object;
    procedures_[key] = std::move(desc);
    translations_.clear();
}

void TOraSession::RegisterSqlFunction(const std::string& schema, const std::string& object, int argCount, TEngineFunction fn) {
    const std::string key = Key(schema, object);
    TSqlFunction f{EngineFunctionName(key), argCount, std::move(fn)};
    // On an open SQLite connection the function is installed at once; otherwise
    // RegisterEngineFunctions installs it at the next connect.
    if (db_ && db_->Dialect() == TSqlDialect::SQLite) db_->RegisterFunction(f.EngineName, f.ArgCount, false, f.Fn);
    sqlFunctions_[key] = std::move(f);
    translations_.clear();
}

void TOraSession::RegisterEngineFunctions() {
    for (const auto& [key, f] : sqlFunctions_) db_->RegisterFunction(f.EngineName, f.ArgCount, false, f.Fn);
}

void TOraSession::RegisterVariable(const std::string& schema, const std::string& object, const rtl::Variant& value) {
    variables_[Key(schema, object)] = value;
}

void TOraSession::RegisterType(TOraTypeDesc desc) {
    desc.Schema = Up(desc.Schema);
    desc.Name = Up(desc.Name);
    for (auto& a : desc.Attributes) a.Name = Up(a.Name), a.ObjectType = Up(a.ObjectType);
    desc.ElementType = Up(desc.ElementType);
    const std::string key = desc.FullName();
    types_[key] = std::make_shared<const TOraTypeDesc>(std::move(desc));
}

void TOraSession::AddConnectHook(std::function<void(TOraSession&)> hook) {
    connectHooks_.push_back(hook);
    // A hook runs at once when connected, and again at every later connect.
    if (db_) hook(*this);
}

std::pair<std::string, std::string> TOraSession::ResolveName(const std::string& name) const {
    // One part names an object of the session's schema; three parts are schema, package and
    // member.
    const std::vector<std::string> parts = SplitDots(name);
    if (parts.size() == 1) return {Schema(), parts[0]};
    if (parts.size() == 2) {
        // Two parts read as SCHEMA.OBJECT when the first part is a known schema and either that
        // schema has the object or the session's schema has no PACKAGE.OBJECT of that name, and
        // otherwise as a package member of the session's schema: HR.F with HR known and no local
        // package HR gives HR and F.
        if (SchemaPrefix(parts[0]) && (HasProcedure(parts[0], parts[1]) || !HasProcedure(Schema(), parts[0] + "." + parts[1])))
            return {parts[0], parts[1]};
        return {Schema(), parts[0] + "." + parts[1]};
    }
    if (parts.size() == 3) return {parts[0], parts[1] + "." + parts[2]};
    throw EOraError(name, "a server object name has at most three parts");
}

const TProcedureDesc* TOraSession::FindProcedure(const std::string& schema, const std::string& object) const {
    auto it = procedures_.find(Key(schema, object));
    return it == procedures_.end() ? nullptr : &it->second;
}

const TProcedureDesc& TOraSession::ProcedureByName(const std::string& name) const {
    const auto [schema, object] = ResolveName(name);
    // The schema must be known even when a procedure is registered under it.
    if (!SchemaPrefix(schema)) throw EOraError(name, "the schema " + schema + " does not exist");
    const TProcedureDesc* p = FindProcedure(schema, object);
    if (!p) throw EOraError(name, "the server procedure " + schema + "." + object + " does not exist");
    return *p;
}

bool TOraSession::HasPackage(const std::string& schema, const std::string& package) const {
    // The maps are ordered, so lower_bound on "SCHEMA.PKG." lands on the first key with that
    // prefix if there is one; either a procedure or a SQL function makes the package exist.
    const std::string prefix = Key(schema, package) + ".";
    auto it = procedures_.lower_bound(prefix);
    if (it != procedures_.end() && it->first.compare(0, prefix.size(), prefix) == 0) return true;
    auto f = sqlFunctions_.lower_bound(prefix);
    return f != sqlFunctions_.end() && f->first.compare(0, prefix.size(), prefix) == 0;
}

std::optional<rtl::Variant> TOraSession::FindVariable(const std::string& schema, const std::string& object) const {
    auto it = variables_.find(Key(schema, object));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<const TOraTypeDesc> TOraSession::TypeByName(const std::string& name) const {
    const std::vector<std::string> parts = SplitDots(name);
    std::string key;
    // A one-part name is looked up in the session's schema.
    if (parts.size() == 1) key = Schema() + "." + parts[0];
    else if (parts.size() == 2) key = parts[0] + "." + parts[1];
    else throw EOraError(name, "a type name has at most two parts");
    auto it = types_.find(key);
    if (it == types_.end()) throw EOraError(name, "the object type " + key + " does not exist");
    return it->second;
}

TOraObjectPtr TOraSession::CreateObject(const std::string& typeName) const {
    const auto type = TypeByName(typeName);
    const std::string schema = type->Schema;
    // Nested type names are resolved in the creating type's schema; the resolver holds a pointer
    // to this session, which must outlive the object.
    return std::make_shared<TOraObject>(type, [this, schema](const std::string& n) { return TypeByName(schema + "." + n); });
}

void TOraSession::CallProcedure(const TProcedureDesc& proc, TOraParams& params) {
    // Caller-supplied names the procedure does not declare are refused, compared without case;
    // missing declared parameters, RESULT included, are then created so the body can read or set
    // them.
    for (int i = 0; i < params.Count(); ++i) {
        const std::string& n = params.Items(i).Name();
        const bool known = std::any_of(proc.Params.begin(), proc.Params.end(), [&](const TProcParamDesc& d) { return rtl::SameText(d.Name, n); });
        if (!known) throw EOraError(proc.FullName(), "the procedure has no parameter " + n);
    }
    for (const TProcParamDesc& d : proc.Params)
        if (!params.FindParam(d.Name)) params.CreateParam(d.Type, d.Name, d.Direction);
    try {
        RunInTransaction([&] {
            TCallContext ctx(*this, proc, params);
            proc.Body(ctx);
        });
    } catch (const EOraError& e) {
        if (e.Where().empty()) throw EOraError(proc.FullName(), e.EngineMessage(), e.ErrorCode());
        throw;
    } catch (const std::exception& e) {
        throw EOraError(proc.FullName(), e.what());
    }
}

std::optional<std::string> TOraSession::SqlFunction(std::string_view schema, std::string_view object) const {
    auto it = sqlFunctions_.find(Key(schema, object));
    if (it == sqlFunctions_.end()) return std::nullopt;
    return it->second.EngineName;
}

bool TOraSession::HasProcedure(std::string_view schema, std::string_view object) const {
    const std::string key = Key(schema, object);
    // Procedures and SQL functions share one name space for this check.
    return procedures_.count(key) || sqlFunctions_.count(key);
}

void TOraSession::AddDataSet(TOraDataSet* ds) {
    // Adding a data set twice keeps a single entry.
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void TOraSession::RemoveDataSet(TOraDataSet* ds) { dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end()); }

}  // namespace ora
