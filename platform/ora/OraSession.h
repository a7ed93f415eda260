// TOraSession: one connection to the database file, with the user name and schema the
// console works in, transactions (each server call and statement runs whole or not at
// all; with AutoCommit, the default, it is committed at once), the catalog the dialect
// translator resolves names through, and the server objects registered with it.
//
// A placeholder session (NeverConnect) never connects: asked to, it raises its
// BeforeConnect event and then fails. The default session is the one Oracle components
// take when they are made; a window sets it to the console's session.
#pragma once

#include "ora/Engine.h"
#include "ora/OraServer.h"
#include "ora/Translator.h"
#include "vcl/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ora {

class TOraDataSet;

// Binds a statement's parameters by name from the list ('' and absent parameters bind
// NULL, as the server takes them).
void BindParams(IEngineStatement& statement, const TOraParams& params);

class TOraSession : public vcl::TComponent, public ICatalog {
    RTL_DECLARE_CLASS(TOraSession)
public:
    explicit TOraSession(vcl::TComponent* owner);

    // The database: the path of the file (the server name of this edition).
    const std::string& Server() const noexcept { return server_; }
    void SetServer(const std::string& v);
    const std::string& Username() const noexcept { return username_; }
    void SetUsername(const std::string& v) { username_ = v; }
    void SetPassword(const std::string& v) { password_ = v; }
    // The schema unqualified server objects belong to; the user name when not set.
    std::string Schema() const;
    void SetSchema(const std::string& v) { schema_ = v; }
    bool ConnectPrompt() const noexcept { return connectPrompt_; }
    void SetConnectPrompt(bool v) noexcept { connectPrompt_ = v; }
    bool NeverConnect() const noexcept { return neverConnect_; }
    void SetNeverConnect(bool v) noexcept { neverConnect_ = v; }
    bool AutoCommit() const noexcept { return autoCommit_; }
    void SetAutoCommit(bool v) noexcept { autoCommit_ = v; }
    int BusyTimeoutMs() const noexcept { return busyTimeoutMs_; }
    void SetBusyTimeoutMs(int v) noexcept { busyTimeoutMs_ = v; }

    bool Connected() const noexcept { return static_cast<bool>(db_); }
    // Opens the file (which must exist and be a database); raises EOraError. A
    // placeholder session raises BeforeConnect and then EOraError.
    void Connect();
    // Closes the data sets on the session and the connection.
    void Disconnect();
    void SetConnected(bool v) { v ? Connect() : Disconnect(); }

    // Transactions. StartTransaction keeps what follows uncommitted until Commit or
    // Rollback, whatever AutoCommit says.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs the work as one unit: inside an open transaction under a savepoint, else in a
    // transaction of its own that is committed (AutoCommit) or left open. A failure
    // undoes everything the work wrote and passes the error on.
    void RunInTransaction(const std::function<void()>& work);

    // The connection; raises EOraError when the session is not connected.
    IEngineConnection& Connection();
    // A prepared statement kept for the session's life, reset and unbound, for server
    // code that runs the same text often. The text is one of the server's own statements
    // (ServerSql). Not re-entrant for one text.
    IEngineStatement& Cached(const std::string& sql);
    // One of the server's own statements (the packages' SQL, the schema's CREATE
    // statements) in the words of the session's engine; kept per text. Raises EOraError
    // naming the statement for one the translator does not understand.
    const std::string& ServerSql(const std::string& sql);
    // Runs the server's statements of a script (separated by semicolons), each translated.
    void ExecServer(const std::string& script);
    // Prepares a translated statement and binds the parameters, after calling the server
    // functions the engine cannot call itself (TTranslation::PreCalls).
    std::unique_ptr<IEngineStatement> PrepareBound(const TTranslation& t, const TOraParams& params);
    // The dialect of the connected engine (SQLite while not connected).
    TSqlDialect Dialect() const noexcept { return db_ ? db_->Dialect() : TSqlDialect::SQLite; }

    // The dialect translator over this session's catalog; the result is kept per text.
    // Raises EOraError naming `where` for a text it does not understand.
    std::shared_ptr<const TTranslation> Translate(const std::string& oracleSql, const std::string& where);

    // Runs one Oracle statement (not a query) with the parameters; answers the rows
    // changed. Blocks run their procedure calls; out binds receive their values.
    std::int64_t ExecSQL(const std::string& oracleSql, TOraParams& params, const std::string& where);

    // ---- server objects
    void RegisterProcedure(TProcedureDesc desc);
    // A function statements can call (schema.NAME or schema.PKG.NAME); it is also
    // callable as a procedure with RESULT when the description is given.
    void RegisterSqlFunction(const std::string& schema, const std::string& object, int argCount, TEngineFunction fn);
    void RegisterVariable(const std::string& schema, const std::string& object, const rtl::Variant& value);
    void RegisterType(TOraTypeDesc desc);
    // Work to run on every new connection (the session's temporary tables).
    void AddConnectHook(std::function<void(TOraSession&)> hook);

    // "schema.pkg.proc", "schema.func", "pkg.proc", "func" → (schema, object), upper case.
    std::pair<std::string, std::string> ResolveName(const std::string& name) const;
    const TProcedureDesc* FindProcedure(const std::string& schema, const std::string& object) const;
    // Whether any procedure or function of the package is registered.
    bool HasPackage(const std::string& schema, const std::string& package) const;
    // Raises EOraError naming the procedure when there is none.
    const TProcedureDesc& ProcedureByName(const std::string& name) const;
    std::optional<rtl::Variant> FindVariable(const std::string& schema, const std::string& object) const;
    // "schema.TYPE" or "TYPE"; raises EOraError for an unknown type.
    std::shared_ptr<const TOraTypeDesc> TypeByName(const std::string& name) const;
    // A new empty object of the type.
    TOraObjectPtr CreateObject(const std::string& typeName) const;
    // Runs the procedure with the parameters (in one transaction). A parameter the
    // procedure does not have fails naming both.
    void CallProcedure(const TProcedureDesc& proc, TOraParams& params);

    // ICatalog
    std::optional<std::string> SchemaPrefix(std::string_view schema) const override;
    std::string DefaultSchema() const override { return Schema(); }
    std::optional<std::string> SqlFunction(std::string_view schema, std::string_view object) const override;
    bool HasProcedure(std::string_view schema, std::string_view object) const override;

    // The data sets working on this session.
    int DataSetCount() const noexcept { return static_cast<int>(dataSets_.size()); }
    TOraDataSet* DataSets(int index) const { return dataSets_.at(static_cast<std::size_t>(index)); }

    vcl::TNotifyEvent BeforeConnect;
    vcl::TNotifyEvent AfterConnect;

    // The session Oracle components take when they are made (process-wide).
    static TOraSession* DefaultSession() noexcept;
    static void SetDefaultSession(TOraSession* session) noexcept;

protected:
    ~TOraSession() override;

private:
    friend class TOraDataSet;
    void AddDataSet(TOraDataSet* ds);
    void RemoveDataSet(TOraDataSet* ds);
    void LoadSchemas();
    void RegisterEngineFunctions();
    void RunBlock(const TTranslation& t, TOraParams& params, const std::string& where);
    std::string Key(std::string_view schema, std::string_view object) const;

    std::string server_, username_, password_, schema_;
    bool connectPrompt_ = true, neverConnect_ = false, autoCommit_ = true;
    int busyTimeoutMs_ = 5000;
    std::unique_ptr<IEngineConnection> db_;
    bool explicitTxn_ = false;
    int savepointDepth_ = 0;
    std::map<std::string, std::string> schemas_;  // upper name → table prefix
    std::map<std::string, TProcedureDesc> procedures_;
    struct TSqlFunction {
        std::string EngineName;
        int ArgCount;
        TEngineFunction Fn;
    };
    std::map<std::string, TSqlFunction> sqlFunctions_;
    std::map<std::string, rtl::Variant> variables_;
    std::map<std::string, std::shared_ptr<const TOraTypeDesc>> types_;
    std::vector<std::function<void(TOraSession&)>> connectHooks_;
    std::unordered_map<std::string, std::shared_ptr<const TTranslation>> translations_;
    std::unordered_map<std::string, std::string> serverSql_;
    std::unordered_map<std::string, std::unique_ptr<IEngineStatement>> cached_;
    std::vector<TOraDataSet*> dataSets_;
};

}  // namespace ora
