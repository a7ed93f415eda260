#include "ora/Engine.h"
#include "ora/OraError.h"

#include "rtl/DateTime.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ora {

// Reads the column as the type the engine reports for this row: integers widen to long long, and
// text and blobs both become a string of the bytes that ColumnText gives.
rtl::Variant IEngineStatement::ColumnValue(int column) const {
    switch (ColumnType(column)) {
    case TEngineType::Null: return rtl::Variant::Null();
    case TEngineType::Integer: return rtl::Variant(static_cast<long long>(ColumnInt(column)));
    case TEngineType::Float: return rtl::Variant(ColumnFloat(column));
    case TEngineType::Text:
    case TEngineType::Blob: return rtl::Variant(std::string(ColumnText(column)));
    }
    // Reached only for a value outside the enum's listed types, and gives an empty Variant.
    return {};
}

namespace {

// The handle, together with the file's path and the busy wait, so that Fail can name the file and
// the time waited.
struct TSqliteCtx {
    sqlite3* db;
    std::string path;
    int busyMs;
};

// sysErrno: what errno held right after the failed call (cleared before it), for the
// failures whose system error the engine does not keep.
[[noreturn]] void Fail(const TSqliteCtx& ctx, int rc, const std::string& where, int sysErrno = 0) {
    // Extended result codes are on (see OpenSQLiteConnection), so the low byte gives the primary
    // code: SQLITE_IOERR_WRITE reads as SQLITE_IOERR.
    const int primary = rc & 0xFF;
    std::string text = sqlite3_errmsg(ctx.db);
    // The message names the file and the busy wait that was set at open.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        text = "the database \"" + ctx.path + "\" is locked by another session (waited " + std::to_string(ctx.busyMs) +
               " ms): " + text;
    else if (primary == SQLITE_NOTADB)
        text = "the file \"" + ctx.path + "\" is not a database";
    else if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) {
        // The engine's text ("disk I/O error") names neither the file nor what the system said.
        // The connection keeps the system's error only for some failures, the database file
        // the last one of its own writes; a failed write to the log or the journal is left
        // in errno alone.
        int cause = sqlite3_system_errno(ctx.db);
        // The system error is looked for in order: the connection's own, then the last one
        // recorded for the main file, then the errno the caller saved. The first non-zero one is
        // named.
        if (!cause) sqlite3_file_control(ctx.db, "main", SQLITE_FCNTL_LAST_ERRNO, &cause);
        if (!cause) cause = sysErrno;
        text = "the database \"" + ctx.path + "\": " + text + (cause ? " (" + std::string(std::strerror(cause)) + ")" : "");
    }
    // The full rc, extended code included, goes with the error.
    throw EOraError(where, text, rc);
}

// Binds a Variant by kind, checked in order. A clear value binds as NULL; a string binds as text
// that the engine copies (SQLITE_TRANSIENT, since s is local); dates, currency and floats bind as
// doubles; ordinals bind as 64-bit integers. Any other kind throws.
void BindVariant(sqlite3_stmt* st, int pos, const rtl::Variant& v, const TSqliteCtx& ctx) {
    int rc;
    if (v.IsClear()) rc = sqlite3_bind_null(st, pos);
    else if (v.IsString()) {
        const std::string s = v.AsString();
        rc = sqlite3_bind_text(st, pos, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else if (v.VarType() == rtl::varDate || v.VarType() == rtl::varCurrency || v.IsFloat())
        rc = sqlite3_bind_double(st, pos, v.AsDouble());
    else if (v.IsOrdinal())
        rc = sqlite3_bind_int64(st, pos, v.AsInt64());
    else
        throw EOraError("", std::string("a value of type ") + rtl::VarTypeName(v.VarType()) +
                                " cannot be passed to the database");
    // A failed bind is reported against the statement's SQL text.
    if (rc != SQLITE_OK) Fail(ctx, rc, sqlite3_sql(st));
}

// Turns a function argument into a Variant; text and blobs are read with their byte count, so zero
// bytes inside them are kept.
rtl::Variant ValueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return rtl::Variant(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return rtl::Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                        static_cast<std::size_t>(sqlite3_value_bytes(v))));
    default: return rtl::Variant::Null();
    }
}

// Does the reverse for a function's result; the engine copies the text, and a value of any other
// kind becomes an SQL error of the call.
void ResultOf(sqlite3_context* c, const rtl::Variant& v) {
    if (v.IsClear()) sqlite3_result_null(c);
    else if (v.IsString()) {
        const std::string s = v.AsString();
        sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else if (v.IsFloat()) sqlite3_result_double(c, v.AsDouble());
    else if (v.IsOrdinal()) sqlite3_result_int64(c, v.AsInt64());
    else sqlite3_result_error(c, "a function gave a value the database cannot keep", -1);
}

// Owns one prepared statement and finalizes it on destruction; ctx_ refers to the connection's
// context, so the statement is for use only while its connection lives.
class TSqliteStatement final : public IEngineStatement {
public:
    TSqliteStatement(sqlite3_stmt* st, const TSqliteCtx& ctx) : st_(st), ctx_(ctx) {}
    ~TSqliteStatement() override { sqlite3_finalize(st_); }

    int ParamCount() const override { return sqlite3_bind_parameter_count(st_); }
    std::string ParamName(int position) const override {
        const char* n = sqlite3_bind_parameter_name(st_, position);
        // Gives the name without its prefix character, so ":X" gives "X"; a parameter with no name
        // gives an empty text.
        return n && *n ? std::string(n + 1) : std::string();
    }
    void Bind(int position, const rtl::Variant& value) override { BindVariant(st_, position, value, ctx_); }
    // Every parameter is set back to NULL.
    void ClearBindings() override { sqlite3_clear_bindings(st_); }
    bool Step() override {
        // errno is cleared so that its value after a failure comes from this step.
        errno = 0;
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        const int sysErrno = errno;
        // The statement is reset before the error is thrown, so it can be bound and stepped again.
        sqlite3_reset(st_);
        Fail(ctx_, rc, Sql(), sysErrno);
    }
    void Reset() override { sqlite3_reset(st_); }
    int ColumnCount() const override { return sqlite3_column_count(st_); }
    std::string ColumnName(int column) const override {
        const char* n = sqlite3_column_name(st_, column);
        return n ? n : "";
    }
    std::string ColumnDeclType(int column) const override {
        const char* t = sqlite3_column_decltype(st_, column);
        return t ? t : "";
    }
    TEngineType ColumnType(int column) const override {
        switch (sqlite3_column_type(st_, column)) {
        case SQLITE_INTEGER: return TEngineType::Integer;
        case SQLITE_FLOAT: return TEngineType::Float;
        case SQLITE_TEXT: return TEngineType::Text;
        case SQLITE_BLOB: return TEngineType::Blob;
        default: return TEngineType::Null;
        }
    }
    std::int64_t ColumnInt(int column) const override { return sqlite3_column_int64(st_, column); }
    double ColumnFloat(int column) const override { return sqlite3_column_double(st_, column); }
    // The view points into the engine's buffer and holds only until the next step, reset, or read
    // of this column as another type; a NULL gives an empty view.
    std::string_view ColumnText(int column) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, column))) : std::string_view();
    }
    std::string Sql() const override {
        const char* s = sqlite3_sql(st_);
        return s ? s : "";
    }

private:
    sqlite3_stmt* st_;
    const TSqliteCtx& ctx_;
};

class TSqliteConnection final : public IEngineConnection {
public:
    explicit TSqliteConnection(TSqliteCtx ctx) : ctx_(std::move(ctx)) {}
    ~TSqliteConnection() override { sqlite3_close_v2(ctx_.db); }

    std::unique_ptr<IEngineStatement> Prepare(std::string_view sql) override {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        // Only the first statement is compiled, and tail points just past it.
        const int rc = sqlite3_prepare_v2(ctx_.db, sql.data(), static_cast<int>(sql.size()), &st, &tail);
        if (rc != SQLITE_OK) Fail(ctx_, rc, std::string(sql));
        // Text holding only whitespace or comments compiles to no statement.
        if (!st) throw EOraError(std::string(sql), "the text holds no statement");
        // Wrapped at once, so the statement is finalized if the check of the rest throws.
        auto statement = std::make_unique<TSqliteStatement>(st, ctx_);
        // A statement is prepared alone: a second one after it would be dropped without a word.
        const std::string_view rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
        if (!rest.empty()) {
            sqlite3_stmt* next = nullptr;
            // Rest that compiles to nothing is whitespace or comments. Rest that compiles to a
            // statement, or that fails to compile, is refused.
            if (sqlite3_prepare_v2(ctx_.db, rest.data(), static_cast<int>(rest.size()), &next, nullptr) != SQLITE_OK || next) {
                sqlite3_finalize(next);
                throw EOraError(std::string(sql), "the text holds more than one statement");
            }
        }
        return statement;
    }
    // Unlike Prepare, this runs every statement in the text in turn; the engine's message is freed
    // because Fail reads the message from the connection.
    void Execute(std::string_view sql) override {
        char* err = nullptr;
        errno = 0;
        const int rc = sqlite3_exec(ctx_.db, std::string(sql).c_str(), nullptr, nullptr, &err);
        const int sysErrno = errno;
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK) Fail(ctx_, rc, std::string(sql), sysErrno);
    }
    std::int64_t Changes() const override { return sqlite3_changes64(ctx_.db); }
    // The engine leaves autocommit mode while a transaction is open.
    bool InTransaction() const override { return sqlite3_get_autocommit(ctx_.db) == 0; }
    void Begin() override { Execute("BEGIN"); }
    void Commit() override { Execute("COMMIT"); }
    void Rollback() override {
        // With no transaction open, ROLLBACK would fail, so nothing is done.
        if (InTransaction()) Execute("ROLLBACK");
    }
    // The name goes in double quotes, so its case is kept and a keyword can serve as a name.
    void Savepoint(const std::string& name) override { Execute("SAVEPOINT \"" + name + "\""); }
    void ReleaseSavepoint(const std::string& name) override { Execute("RELEASE SAVEPOINT \"" + name + "\""); }
    void RollbackToSavepoint(const std::string& name) override {
        Execute("ROLLBACK TO SAVEPOINT \"" + name + "\"");
    }
    void RegisterFunction(const std::string& name, int argCount, bool deterministic, TEngineFunction fn) override {
        // The function object lives on the heap and is owned by the engine, which deletes it
        // through the last callback when the function is replaced or the connection closes.
        auto* holder = new TEngineFunction(std::move(fn));
        const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(
            ctx_.db, name.c_str(), argCount, flags, holder,
            [](sqlite3_context* c, int argc, sqlite3_value** argv) {
                auto* f = static_cast<TEngineFunction*>(sqlite3_user_data(c));
                // An exception cannot cross the engine's C callback, so any exception becomes an
                // SQL error of the call, carrying its message where it has one.
                try {
                    std::vector<rtl::Variant> args;
                    args.reserve(static_cast<std::size_t>(argc));
                    for (int i = 0; i < argc; ++i) args.push_back(ValueOf(argv[i]));
                    ResultOf(c, (*f)(args));
                } catch (const std::exception& e) {
                    sqlite3_result_error(c, e.what(), -1);
                } catch (...) {
                    sqlite3_result_error(c, "unknown error", -1);
                }
            },
            nullptr, nullptr, [](void* p) { delete static_cast<TEngineFunction*>(p); });
        if (rc != SQLITE_OK) Fail(ctx_, rc, "register function " + name);
    }
    const std::string& Path() const override { return ctx_.path; }
    const char* EngineName() const override { return "SQLite"; }
    TSqlDialect Dialect() const override { return TSqlDialect::SQLite; }
    bool TableExists(const std::string& name) override {
        // Counts the tables and views whose name equals the given text; count(*) always yields a
        // row, so the result of Step needs no check.
        auto st = Prepare("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1");
        st->Bind(1, name);
        st->Step();
        return st->ColumnInt(0) > 0;
    }
    std::unique_ptr<IEngineBulkLoad> BulkLoad(const std::string& table, const std::vector<std::string>& columns) override;

private:
    TSqliteCtx ctx_;
};

// A prepared INSERT run once a row: the file is the engine's own, so nothing is faster.
class TSqliteBulkLoad final : public IEngineBulkLoad {
public:
    // Writes an INSERT with numbered parameters: columns {A, B} give "INSERT INTO T (A, B) VALUES
    // (?1, ?2)". Table and column names are used as given.
    TSqliteBulkLoad(IEngineConnection& db, const std::string& table, const std::vector<std::string>& columns) {
        std::string names, marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + columns[i];
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        st_ = db.Prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
    }
    void AddRow(std::span<const rtl::Variant> values) override {
        // The previous row's step is reset before binding. Bindings are not cleared, so a shorter
        // row keeps earlier values in its later parameters.
        st_->Reset();
        for (std::size_t i = 0; i < values.size(); ++i) st_->Bind(static_cast<int>(i) + 1, values[i]);
        st_->Step();
    }
    // Leaves the statement reset, so no step is left pending.
    void Finish() override { st_->Reset(); }

private:
    std::unique_ptr<IEngineStatement> st_;
};

std::unique_ptr<IEngineBulkLoad> TSqliteConnection::BulkLoad(const std::string& table, const std::vector<std::string>& columns) {
    return std::make_unique<TSqliteBulkLoad>(*this, table, columns);
}

}  // namespace

// Opens a database file, checking first that it exists unless Create is set, so a missing file
// gets a plain message in place of the engine's.
std::unique_ptr<IEngineConnection> OpenSQLiteConnection(const std::string& path, const TEngineOptions& options) {
    std::error_code ec;
    if (!options.Create && !std::filesystem::exists(path, ec))
        throw EOraError("", "the database file \"" + path + "\" does not exist");
    sqlite3* db = nullptr;
    // With NOMUTEX the engine takes no lock of its own, so a connection must be used by one thread
    // at a time.
    const int flags = SQLITE_OPEN_READWRITE | (options.Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    TSqliteCtx ctx{db, path, options.BusyTimeoutMs};
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and is closed next;
        // with no handle the cause is a lack of memory.
        const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw EOraError("", "cannot open the database file \"" + path + "\": " + text, rc);
    }
    // The connection owns the handle from here on, so a later throw closes it.
    auto conn = std::make_unique<TSqliteConnection>(ctx);
    sqlite3_busy_timeout(db, options.BusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // The first read tells a file that is not a database; WAL lets a second session read
    // while this one writes.
    conn->Execute("SELECT count(*) FROM sqlite_master");
    // The journal mode is set by a statement that returns a row, hence Prepare and Step. A bulk
    // load turns both the journal and syncing off, which leaves no way to roll back or to recover
    // after a crash.
    auto mode = conn->Prepare(options.BulkLoad ? "PRAGMA journal_mode=OFF" : "PRAGMA journal_mode=WAL");
    mode->Step();
    conn->Execute(options.BulkLoad ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL");
    // LIKE compares case-sensitively, as on the server, and temporary tables and indexes stay in
    // memory.
    conn->Execute("PRAGMA case_sensitive_like=ON; PRAGMA temp_store=MEMORY");
    return conn;
}

bool IsServerAddress(const std::string& server) {
    // A prefix test on the text: rfind from position 0 matches only at the start.
    return server.rfind("postgresql://", 0) == 0 || server.rfind("postgres://", 0) == 0 || server.rfind("pg:", 0) == 0;
}

std::unique_ptr<IEngineConnection> OpenEngineConnection(const std::string& server, const TEngineOptions& options) {
    // The "pg:" prefix is stripped and the rest is handed on as the connection text.
    if (server.rfind("pg:", 0) == 0) return OpenPgConnection(server.substr(3), options);
    if (IsServerAddress(server)) return OpenPgConnection(server, options);
    // Any other scheme is refused; text with no "://" is a database file path.
    if (const std::size_t scheme = server.find("://"); scheme != std::string::npos)
        throw EOraError("", "no engine for the server \"" + server + "\" (a database file or a postgresql:// address)");
    return OpenSQLiteConnection(server, options);
}

}  // namespace ora
