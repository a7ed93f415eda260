// The one narrow interface between the Oracle-style components and the database engine
// under them: open a database, prepare a statement, bind, step, read columns, run a
// statement without results, transactions and savepoints, and register scalar functions
// that SQL texts call. The embedded edition puts SQLite behind it; another engine gets
// an implementation of its own and the components above do not change.
#pragma once

#include "rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

// The engines there is an implementation (and a translator writer) for.
enum class TSqlDialect : std::uint8_t { SQLite, PostgreSQL };

// The kind of a value the engine hands out.
enum class TEngineType : std::uint8_t { Null, Integer, Float, Text, Blob };

// A prepared statement. Bind positions count from 1; column indexes from 0.
class IEngineStatement {
public:
    virtual ~IEngineStatement() = default;
    virtual int ParamCount() const = 0;
    // The parameter's name without its leading ':' (empty for a positional one).
    virtual std::string ParamName(int position) const = 0;
    // Binds a value; null and empty variants bind NULL, dates bind their day number.
    virtual void Bind(int position, const rtl::Variant& value) = 0;
    virtual void ClearBindings() = 0;
    // Runs to the next row: true when a row is there, false when the statement is done.
    // Raises EOraError on failure (the engine's text, a busy database named as such).
    virtual bool Step() = 0;
    // Back to before the first row; the bindings stay.
    virtual void Reset() = 0;

    virtual int ColumnCount() const = 0;
    virtual std::string ColumnName(int column) const = 0;
    // The declared type of a column that reads a table column straight ("NUMBER(10)",
    // "VARCHAR2(40)", "DATE"); empty for an expression.
    virtual std::string ColumnDeclType(int column) const = 0;
    // Valid after Step answered true.
    virtual TEngineType ColumnType(int column) const = 0;
    virtual std::int64_t ColumnInt(int column) const = 0;
    virtual double ColumnFloat(int column) const = 0;
    virtual std::string_view ColumnText(int column) const = 0;
    rtl::Variant ColumnValue(int column) const;
    // The statement's text as the engine runs it.
    virtual std::string Sql() const = 0;
    // A hint that the rows will be read a block of about this many at a time (a data
    // set's cursor): an engine that fetches from a server reads them so, not all at once.
    virtual void SetFetchBlock(int rows) { (void)rows; }  // 0: all rows are wanted
};

// Rows written into one table as fast as the engine takes them (a file being filled, a
// server's bulk copy). Values as Bind takes them. Nothing is kept unless Finish runs.
class IEngineBulkLoad {
public:
    virtual ~IEngineBulkLoad() = default;
    virtual void AddRow(std::span<const rtl::Variant> values) = 0;
    // Writes what is left; raises EOraError naming the table on failure.
    virtual void Finish() = 0;
};

using TEngineFunction = std::function<rtl::Variant(std::span<const rtl::Variant> args)>;

class IEngineConnection {
public:
    virtual ~IEngineConnection() = default;
    virtual std::unique_ptr<IEngineStatement> Prepare(std::string_view sql) = 0;
    // Runs one or more statements that give no rows.
    virtual void Execute(std::string_view sql) = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual std::int64_t Changes() const = 0;
    // Whether an explicit transaction is open.
    virtual bool InTransaction() const = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void Savepoint(const std::string& name) = 0;
    virtual void ReleaseSavepoint(const std::string& name) = 0;
    virtual void RollbackToSavepoint(const std::string& name) = 0;
    // A scalar function SQL texts can call by that name with that many arguments (-1:
    // any number). The function may raise; its error text becomes the statement's error.
    virtual void RegisterFunction(const std::string& name, int argCount, bool deterministic, TEngineFunction fn) = 0;
    // The file the connection works on (a server's connection: its address without the
    // password).
    virtual const std::string& Path() const = 0;
    // The engine's name, for messages.
    virtual const char* EngineName() const = 0;
    // Which writer of the translator makes statements for this engine.
    virtual TSqlDialect Dialect() const = 0;
    // Whether the database has a (not temporary) table or view of exactly this name, as
    // the schema's statements spell it ("ORA$SCHEMAS", EMITENT).
    virtual bool TableExists(const std::string& name) = 0;
    // A bulk load into the table's columns (names as the schema spells them).
    virtual std::unique_ptr<IEngineBulkLoad> BulkLoad(const std::string& table, const std::vector<std::string>& columns) = 0;
};

struct TEngineOptions {
    // Make the file when it does not exist (otherwise a missing file is an error).
    bool Create = false;
    // How long to wait for another session's lock before giving up.
    int BusyTimeoutMs = 5000;
    // Filling a new file nobody else uses: no journal and no syncing until the caller
    // switches to WAL at the end.
    bool BulkLoad = false;
};

// Opens an SQLite database file in WAL mode with the busy timeout. Raises EOraError for a
// missing file, a file that is not a database, or a file that cannot be opened.
std::unique_ptr<IEngineConnection> OpenSQLiteConnection(const std::string& path, const TEngineOptions& options = {});

// Opens a connection to a PostgreSQL server (a connection URI "postgresql://…" or a
// key=value connection string). Raises EOraError naming the server (without its
// password) and the cause: a malformed address, a host or port that does not answer,
// a refused login, a missing database.
std::unique_ptr<IEngineConnection> OpenPgConnection(const std::string& conninfo, const TEngineOptions& options = {});

// Whether a session's server name names a PostgreSQL server rather than a file.
bool IsServerAddress(const std::string& server);

// The connection for a session's server name: the engine is chosen here and nowhere
// else. A file path opens the embedded SQLite edition; "postgresql://…",
// "postgres://…" or "pg:" followed by a connection string opens PostgreSQL; any other
// scheme raises EOraError.
std::unique_ptr<IEngineConnection> OpenEngineConnection(const std::string& server, const TEngineOptions& options = {});

}  // namespace ora
