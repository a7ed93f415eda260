// The server edition's engine: a PostgreSQL connection through libpq behind the engine
// interface.
//
// What the components above rely on, and how it is kept here:
//  1. Binds are named (:NAME) or numbered (?1) as the translator writes them; Prepare
//     turns them into the server's $n and remembers which name each number is.
//  2. Values go as text with no type, so the server takes the type each place needs
//     (a card number compared with a number column, a date with a day-number column).
//     A bind the server cannot type from its place alone ("?1 IS NULL") is given the
//     type its value has, and the statement prepared again.
//  3. A statement run without SetFetchBlock is prepared on the server once and run with
//     its values each time; its rows come whole (a server procedure's lookups). A data
//     set's cursor (SetFetchBlock) is a server cursor read a block at a time, held over
//     commits, so a grid reads its first rows without the server sending all of them.
//  4. Numbers of the server's numeric type come as integers when they have no fraction,
//     as the embedded engine keeps them; the declared type of a column read from a table
//     or view is told in the dialect's words (NUMBER(p,s), VARCHAR2(n), DATE).
//  5. A lost connection is named with the server's address in every error that follows;
//     the session reconnects by connecting again.
#include "ora/Engine.h"
#include "ora/OraError.h"
#include "ora/PgDialect.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <strings.h>
#include <utility>

namespace ora {

namespace {

constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The value as the server reads it in text form; nullopt for NULL.
std::optional<std::string> TextOf(const rtl::Variant& v) {
    if (v.IsClear()) return std::nullopt;
    if (v.IsString()) return v.AsString();
    if (v.VarType() == rtl::varBoolean) return std::string(v.AsBoolean() ? "1" : "0");
    if (v.VarType() == rtl::varDate || v.VarType() == rtl::varCurrency || v.IsFloat()) return NumberText(v.AsDouble());
    if (v.IsOrdinal()) return std::to_string(v.AsInt64());
    throw EOraError(
        "", std::string("a value of type ") + rtl::VarTypeName(v.VarType()) + " cannot be passed to the database");
}

// The type to give a bind the server could not type from its place.
Oid TypeOf(const rtl::Variant& v) {
    if (v.IsClear()) return kNumeric;
    if (v.IsString()) return kText;
    if (v.IsOrdinal() && v.VarType() != rtl::varDate && v.VarType() != rtl::varCurrency) return kInt8;
    return kFloat8;
}

bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

class TPgConnection;

class TPgStatement final : public IEngineStatement {
public:
    TPgStatement(TPgConnection& c, std::string_view sql);
    ~TPgStatement() override;

    int ParamCount() const override { return static_cast<int>(names_.size()); }
    std::string ParamName(int position) const override { return names_.at(static_cast<std::size_t>(position - 1)); }
    void Bind(int position, const rtl::Variant& value) override {
        if (position < 1 || position > ParamCount())
            throw EOraError(original_, "there is no parameter " + std::to_string(position));
        values_[static_cast<std::size_t>(position - 1)] = value;
    }
    void ClearBindings() override {
        for (auto& v : values_) v = rtl::Variant::Null();
    }
    bool Step() override;
    void Reset() override;
    int ColumnCount() const override { return res_ ? PQnfields(res_) : columns_; }
    std::string ColumnName(int column) const override {
        if (res_) return PQfname(res_, column);
        return column < static_cast<int>(names0_.size()) ? names0_[static_cast<std::size_t>(column)] : "";
    }
    std::string ColumnDeclType(int column) const override;
    TEngineType ColumnType(int column) const override;
    std::int64_t ColumnInt(int column) const override;
    double ColumnFloat(int column) const override;
    std::string_view ColumnText(int column) const override {
        if (!res_ || PQgetisnull(res_, row_, column)) return {};
        return std::string_view(PQgetvalue(res_, row_, column),
                                static_cast<std::size_t>(PQgetlength(res_, row_, column)));
    }
    std::string Sql() const override { return original_; }
    void SetFetchBlock(int rows) override { block_ = rows <= 0 ? 5000 : std::max(rows, 100); }

private:
    void Run();
    PGresult* Typed(const std::function<PGresult*()>& attempt);
    bool Fetch();
    void CloseCursor() noexcept;
    void Clear() noexcept {
        if (res_) PQclear(res_);
        res_ = nullptr;
    }
    std::vector<std::optional<std::string>> Texts() const;

    TPgConnection& c_;
    std::string original_, sql_;
    bool query_ = false;
    std::vector<std::string> names_;
    std::vector<rtl::Variant> values_;
    std::vector<Oid> types_;  // given types (0: the server's choice)
    std::string prepared_;    // the server's name of the prepared statement ("" none yet)
    int block_ = 0;           // 0: no cursor
    std::string cursor_;      // open server cursor
    bool cursorDone_ = false;
    bool started_ = false;
    PGresult* res_ = nullptr;
    int row_ = -1, rows_ = 0;
    int columns_ = 0;
    std::vector<std::string> names0_;
};

class TPgConnection final : public IEngineConnection {
public:
    TPgConnection(PGconn* conn, std::string display) : conn_(conn), path_(std::move(display)) {}
    ~TPgConnection() override { PQfinish(conn_); }

    std::unique_ptr<IEngineStatement> Prepare(std::string_view sql) override {
        return std::make_unique<TPgStatement>(*this, sql);
    }
    void Execute(std::string_view sql) override {
        PGresult* r = PQexec(conn_, std::string(sql).c_str());
        Check(r, sql);
        changes_ = Tuples(r);
        PQclear(r);
    }
    std::int64_t Changes() const override { return changes_; }
    bool InTransaction() const override {
        const auto s = PQtransactionStatus(conn_);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }
    void Begin() override { Execute("BEGIN"); }
    void Commit() override { Execute("COMMIT"); }
    void Rollback() override {
        if (InTransaction()) Execute("ROLLBACK");
    }
    void Savepoint(const std::string& name) override { Execute("SAVEPOINT \"" + name + "\""); }
    void ReleaseSavepoint(const std::string& name) override { Execute("RELEASE SAVEPOINT \"" + name + "\""); }
    void RollbackToSavepoint(const std::string& name) override { Execute("ROLLBACK TO SAVEPOINT \"" + name + "\""); }
    void RegisterFunction(const std::string& name, int, bool, TEngineFunction) override {
        throw EOraError("register function " + name,
                        "the server \"" + path_ + "\" cannot call this program's functions inside its statements");
    }
    const std::string& Path() const override { return path_; }
    const char* EngineName() const override { return "PostgreSQL"; }
    TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }
    bool TableExists(const std::string& name) override {
        // Names written without quotes are kept in lower case by the server.
        const char* values[] = {name.c_str()};
        PGresult* r = PQexecParams(conn_,
                                   "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE (c.relname = $1 OR c.relname = lower($1)) AND c.relkind IN ('r', 'v', 'p') "
                                   "AND n.nspname = ANY (current_schemas(false))",
                                   1, nullptr, values, nullptr, nullptr, 0);
        Check(r, "the table " + name);
        const bool found = std::atoll(PQgetvalue(r, 0, 0)) > 0;
        PQclear(r);
        return found;
    }
    std::unique_ptr<IEngineBulkLoad> BulkLoad(const std::string& table,
                                              const std::vector<std::string>& columns) override;

    PGconn* Conn() const noexcept { return conn_; }
    std::string NextName(const char* prefix) { return prefix + std::to_string(++counter_); }

    // Raises EOraError for a result that is no success; frees it first.
    void Check(PGresult* r, std::string_view where) {
        const auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_COPY_IN) return;
        Fail(r, where);
    }
    [[noreturn]] void Fail(PGresult* r, std::string_view where) {
        std::string text = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        if (r) PQclear(r);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (text.rfind("ERROR:  ", 0) == 0) text = text.substr(8);
        if (const std::size_t detail = text.find("\nDETAIL:  "); detail != std::string::npos)
            text = text.substr(0, detail) + " (" + text.substr(detail + 10) + ")";
        for (char& ch : text)
            if (ch == '\n') ch = ' ';
        if (PQstatus(conn_) == CONNECTION_BAD)
            text = "the connection to the server \"" + path_ + "\" is lost" + (text.empty() ? "" : ": " + text);
        else if (code == "40001" || code == "40P01" || code == "55P03")
            text = "the server \"" + path_ + "\" gave up waiting for another session: " + text;
        throw TPgError(std::string(where), text, code);
    }
    static std::int64_t Tuples(PGresult* r) {
        const char* n = PQcmdTuples(r);
        return n && *n ? std::atoll(n) : 0;
    }
    // The dialect's declared type of a table's column, looked up once per table.
    std::string DeclType(Oid table, int column);
    void SetChanges(std::int64_t n) { changes_ = n; }
    struct TPrepared {
        std::string Name;
        std::vector<Oid> Types;
    };
    const TPrepared* FindPrepared(const std::string& sql) const {
        auto it = prepared_.find(sql);
        return it == prepared_.end() ? nullptr : &it->second;
    }
    // Texts made afresh for every call must not pile up on the server: past a bound the
    // connection starts again.
    void KeepPrepared(const std::string& sql, const std::string& name, const std::vector<Oid>& types) {
        if (prepared_.size() >= 2000) {
            Execute("DEALLOCATE ALL");
            prepared_.clear();
        }
        prepared_[sql] = TPrepared{name, types};
    }
    const void* ActiveCopy() const noexcept { return activeCopy_; }
    void SetActiveCopy(const void* load) noexcept { activeCopy_ = load; }

    // An EOraError that keeps the server's error code.
    class TPgError : public EOraError {
    public:
        TPgError(const std::string& where, const std::string& text, std::string code)
            : EOraError(where, text), code_(std::move(code)) {}
        const std::string& Code() const noexcept { return code_; }

    private:
        std::string code_;
    };

private:
    PGconn* conn_;
    std::string path_;
    std::int64_t changes_ = 0;
    long long counter_ = 0;
    std::map<std::pair<Oid, int>, std::string> declTypes_;
    const void* activeCopy_ = nullptr;
    std::unordered_map<std::string, TPrepared> prepared_;
};

std::string TPgConnection::DeclType(Oid table, int column) {
    const auto key = std::make_pair(table, column);
    if (auto it = declTypes_.find(key); it != declTypes_.end()) return it->second;
    const std::string oid = std::to_string(table);
    const char* values[] = {oid.c_str()};
    PGresult* r = PQexecParams(conn_,
                               "SELECT a.attnum, t.typname, a.atttypmod, t.typtype FROM pg_attribute a "
                               "JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = $1::oid AND a.attnum > 0",
                               1, nullptr, values, nullptr, nullptr, 0);
    Check(r, "the columns of a table");
    for (int i = 0; i < PQntuples(r); ++i) {
        const int attnum = std::atoi(PQgetvalue(r, i, 0));
        const std::string type = PQgetvalue(r, i, 1);
        const int mod = std::atoi(PQgetvalue(r, i, 2));
        std::string decl;
        if (type == "ORA_DATE")
            decl = "DATE";
        else if (type == "int2" || type == "int4" || type == "bool")
            decl = "NUMBER(9)";
        else if (type == "int8")
            decl = "NUMBER(18)";
        else if (type == "numeric") {
            if (mod >= 4) {
                const int p = ((mod - 4) >> 16) & 0xFFFF, s = (mod - 4) & 0xFFFF;
                decl = s ? "NUMBER(" + std::to_string(p) + "," + std::to_string(s) + ")"
                         : "NUMBER(" + std::to_string(p) + ")";
            } else {
                decl = "NUMBER";
            }
        } else if (type == "varchar" || type == "bpchar")
            decl = mod >= 4 ? "VARCHAR2(" + std::to_string(mod - 4) + ")" : "TEXT";
        else if (type == "text")
            decl = "TEXT";
        else if (type == "float4" || type == "float8")
            decl = "FLOAT";
        declTypes_[std::make_pair(table, attnum)] = decl;
    }
    PQclear(r);
    return declTypes_[key];
}

// ------------------------------------------------------------------ statements

TPgStatement::TPgStatement(TPgConnection& c, std::string_view sql) : c_(c), original_(sql) {
    // :NAME and ?N become $n; literals, quoted names and comments are left alone.
    std::map<std::string, int> byName;
    std::string& out = sql_;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char ch = sql[i];
        if (ch == '\'' || ch == '"') {
            const std::size_t end = sql.find(ch, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (ch == ':' && i + 1 < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i + 1])) &&
                   !(i > 0 && sql[i - 1] == ':')) {
            std::size_t j = i + 1;
            while (j < sql.size() && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            for (char& k : name) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
            auto it = byName.find(name);
            if (it == byName.end()) {
                names_.push_back(name);
                it = byName.emplace(name, static_cast<int>(names_.size())).first;
            }
            out += "$" + std::to_string(it->second);
            i = j;
        } else if (ch == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            std::size_t j = i + 1;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            const int n = std::atoi(std::string(sql.substr(i + 1, j - i - 1)).c_str());
            while (static_cast<int>(names_.size()) < n) names_.push_back(std::to_string(names_.size() + 1));
            out += "$" + std::to_string(n);
            i = j;
        } else {
            out += ch;
            ++i;
        }
    }
    values_.assign(names_.size(), rtl::Variant::Null());
    types_.assign(names_.size(), 0);
    std::size_t k = 0;
    while (k < sql_.size() && (std::isspace(static_cast<unsigned char>(sql_[k])) || sql_[k] == '(')) ++k;
    const std::string head = sql_.substr(k, 6);
    query_ = strncasecmp(head.c_str(), "SELECT", 6) == 0 || strncasecmp(head.c_str(), "VALUES", 6) == 0 ||
             strncasecmp(head.c_str(), "WITH", 4) == 0;
}

TPgStatement::~TPgStatement() {
    Clear();
    CloseCursor();
}

std::vector<std::optional<std::string>> TPgStatement::Texts() const {
    std::vector<std::optional<std::string>> t;
    t.reserve(values_.size());
    for (const auto& v : values_) t.push_back(TextOf(v));
    return t;
}

void TPgStatement::CloseCursor() noexcept {
    if (cursor_.empty()) return;
    const std::string name = std::exchange(cursor_, std::string());
    if (PQstatus(c_.Conn()) != CONNECTION_OK) return;
    // Inside a transaction a cursor a rollback took along must not be closed again: that
    // would fail the transaction.
    const auto ts = PQtransactionStatus(c_.Conn());
    const std::string sql = ts == PQTRANS_INTRANS ? "DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_cursors WHERE name = '" +
                                                        name + "') THEN CLOSE " + name + "; END IF; END$$"
                                                  : "CLOSE " + name;
    if (ts == PQTRANS_INERROR) return;
    PGresult* r = PQexec(c_.Conn(), sql.c_str());
    PQclear(r);
}

void TPgStatement::Reset() {
    Clear();
    CloseCursor();
    started_ = false;
    cursorDone_ = false;
    row_ = -1;
    rows_ = 0;
}

// Runs the work until the server can type every bind: first as the server types them
// from their places, then with the types of their values, then with NULLs as texts. In
// a transaction each try is under a savepoint, so a refused try leaves it usable.
PGresult* TPgStatement::Typed(const std::function<PGresult*()>& attempt) {
    const bool guard = PQtransactionStatus(c_.Conn()) == PQTRANS_INTRANS;
    for (int round = 0;; ++round) {
        if (guard) c_.Execute("SAVEPOINT ora_typing");
        PGresult* r = attempt();
        const auto st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            if (guard) c_.Execute("RELEASE SAVEPOINT ora_typing");
            return r;
        }
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const std::string code = state ? state : "";
        if (guard && PQstatus(c_.Conn()) == CONNECTION_OK) c_.Execute("ROLLBACK TO SAVEPOINT ora_typing; RELEASE SAVEPOINT ora_typing");
        const bool untyped = code == "42P18" || code == "42P08";
        const bool mistyped = code == "42883" || code == "42804";
        if (round == 0 && untyped) {
            for (std::size_t k = 0; k < types_.size(); ++k)
                if (types_[k] == 0) types_[k] = TypeOf(values_[k]);
            PQclear(r);
            continue;
        }
        if (round == 1 && (untyped || mistyped)) {
            bool changed = false;
            for (std::size_t k = 0; k < types_.size(); ++k)
                if (values_[k].IsClear() && types_[k] != kText) types_[k] = kText, changed = true;
            if (changed) {
                PQclear(r);
                continue;
            }
        }
        return r;
    }
}

void TPgStatement::Run() {
    const auto texts = Texts();
    std::vector<const char*> ptrs;
    for (const auto& t : texts) ptrs.push_back(t ? t->c_str() : nullptr);
    const int n = static_cast<int>(ptrs.size());
    prepared_.clear();
    if (const auto* known = c_.FindPrepared(sql_)) {
        prepared_ = known->Name;
        types_ = known->Types;
    }
    if (block_ > 0 && query_) {
        PGresult* r = Typed([&] {
            cursor_ = c_.NextName("ora_cur");
            return PQexecParams(c_.Conn(), ("DECLARE " + cursor_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql_).c_str(), n,
                                types_.data(), ptrs.data(), nullptr, nullptr, 0);
        });
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            cursor_.clear();
            c_.Fail(r, original_);
        }
        PQclear(r);
        return;
    }
    if (prepared_.empty()) {
        // Prepared once per connection and text; every statement of the text reuses it.
        const std::string name = c_.NextName("ora_st");
        PGresult* r = Typed([&] { return PQprepare(c_.Conn(), name.c_str(), sql_.c_str(), n, types_.data()); });
        if (PQresultStatus(r) != PGRES_COMMAND_OK) c_.Fail(r, original_);
        PQclear(r);
        prepared_ = name;
        c_.KeepPrepared(sql_, name, types_);
    }
    PGresult* r = PQexecPrepared(c_.Conn(), prepared_.c_str(), n, ptrs.data(), nullptr, nullptr, 0);
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) c_.Fail(r, original_);
    res_ = r;
    rows_ = PQntuples(r);
    cursorDone_ = true;
    c_.SetChanges(TPgConnection::Tuples(r));
}

bool TPgStatement::Fetch() {
    Clear();
    const int want = rows_ == 0 && row_ < 0 ? block_ : std::min(block_ * 4, 20000);
    PGresult* r = PQexec(c_.Conn(), ("FETCH FORWARD " + std::to_string(want) + " FROM " + cursor_).c_str());
    c_.Check(r, original_);
    res_ = r;
    rows_ = PQntuples(r);
    row_ = 0;
    if (rows_ < want) {
        cursorDone_ = true;
        // The names stay known after the last block.
        columns_ = PQnfields(r);
        names0_.clear();
        for (int i = 0; i < columns_; ++i) names0_.push_back(PQfname(r, i));
        CloseCursor();
    }
    return rows_ > 0;
}

bool TPgStatement::Step() {
    if (!started_) {
        started_ = true;
        Clear();
        row_ = -1;
        rows_ = 0;
        Run();
        if (!cursor_.empty()) return Fetch();
        row_ = 0;
        return rows_ > 0;
    }
    if (!res_) return false;
    if (++row_ < rows_) return true;
    if (cursorDone_) {
        --row_;
        return false;
    }
    const bool more = Fetch();
    if (!more) row_ = -1;
    return more;
}

std::string TPgStatement::ColumnDeclType(int column) const {
    if (!res_) return "";
    const Oid table = PQftable(res_, column);
    const int col = PQftablecol(res_, column);
    if (table == InvalidOid || col <= 0) return "";
    return c_.DeclType(table, col);
}

TEngineType TPgStatement::ColumnType(int column) const {
    if (!res_ || row_ < 0 || row_ >= rows_ || PQgetisnull(res_, row_, column)) return TEngineType::Null;
    switch (PQftype(res_, column)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
        case kBool: return TEngineType::Integer;
        case kFloat4:
        case kFloat8: return TEngineType::Float;
        case kNumeric: {
            // Whole numbers are integers, as the embedded engine keeps them.
            const char* v = PQgetvalue(res_, row_, column);
            const char* dot = std::strchr(v, '.');
            if (std::strlen(v) > 18) return TEngineType::Float;
            if (!dot) return std::strpbrk(v, "eEN") ? TEngineType::Float : TEngineType::Integer;
            for (const char* p = dot + 1; *p; ++p)
                if (*p != '0') return TEngineType::Float;
            return TEngineType::Integer;
        }
        default: return TEngineType::Text;
    }
}

std::int64_t TPgStatement::ColumnInt(int column) const {
    if (!res_ || PQgetisnull(res_, row_, column)) return 0;
    const char* v = PQgetvalue(res_, row_, column);
    if (PQftype(res_, column) == kBool) return *v == 't' ? 1 : 0;
    if (PQftype(res_, column) == kNumeric || PQftype(res_, column) == kFloat8 || PQftype(res_, column) == kFloat4)
        return static_cast<std::int64_t>(std::llround(std::strtod(v, nullptr)));
    return std::atoll(v);
}

double TPgStatement::ColumnFloat(int column) const {
    if (!res_ || PQgetisnull(res_, row_, column)) return 0.0;
    const char* v = PQgetvalue(res_, row_, column);
    if (PQftype(res_, column) == kBool) return *v == 't' ? 1.0 : 0.0;
    return std::strtod(v, nullptr);
}

// ------------------------------------------------------------------ bulk load

// COPY … FROM STDIN in the text format: one line a row, tab between values, \N for NULL.
// A connection copies into one table at a time: a second load keeps its rows until the
// first has finished.
class TPgBulkLoad final : public IEngineBulkLoad {
public:
    TPgBulkLoad(TPgConnection& c, std::string table, const std::vector<std::string>& columns)
        : c_(c), table_(std::move(table)) {
        for (std::size_t i = 0; i < columns.size(); ++i) names_ += (i ? ", " : "") + columns[i];
    }
    ~TPgBulkLoad() override {
        if (c_.ActiveCopy() == this) {
            PQputCopyEnd(c_.Conn(), "the load was abandoned");
            while (PGresult* r = PQgetResult(c_.Conn())) PQclear(r);
            c_.SetActiveCopy(nullptr);
        }
    }
    void AddRow(std::span<const rtl::Variant> values) override {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) buf_ += '\t';
            const auto t = TextOf(values[i]);
            if (!t) {
                buf_ += "\\N";
                continue;
            }
            for (char ch : *t) {
                switch (ch) {
                case '\\': buf_ += "\\\\"; break;
                case '\t': buf_ += "\\t"; break;
                case '\n': buf_ += "\\n"; break;
                case '\r': buf_ += "\\r"; break;
                default: buf_ += ch;
                }
            }
        }
        buf_ += '\n';
        if (buf_.size() >= (1u << 20) && Start()) Flush();
    }
    void Finish() override {
        if (!Start()) throw EOraError("COPY " + table_, "another bulk load into the server is still running");
        Flush();
        c_.SetActiveCopy(nullptr);
        if (PQputCopyEnd(c_.Conn(), nullptr) != 1) c_.Fail(nullptr, "COPY " + table_);
        PGresult* r = PQgetResult(c_.Conn());
        c_.Check(r, "COPY " + table_);
        PQclear(r);
        while (PGresult* rest = PQgetResult(c_.Conn())) PQclear(rest);
    }

private:
    // Makes this load the connection's copy when none is running; false while another is.
    bool Start() {
        if (c_.ActiveCopy() == this) return true;
        if (c_.ActiveCopy()) return false;
        PGresult* r = PQexec(c_.Conn(), ("COPY " + table_ + " (" + names_ + ") FROM STDIN").c_str());
        c_.Check(r, "COPY " + table_);
        PQclear(r);
        c_.SetActiveCopy(this);
        return true;
    }
    void Flush() {
        if (buf_.empty()) return;
        if (PQputCopyData(c_.Conn(), buf_.data(), static_cast<int>(buf_.size())) != 1) c_.Fail(nullptr, "COPY " + table_);
        buf_.clear();
    }
    TPgConnection& c_;
    std::string table_, names_;
    std::string buf_;
};

std::unique_ptr<IEngineBulkLoad> TPgConnection::BulkLoad(const std::string& table,
                                                         const std::vector<std::string>& columns) {
    return std::make_unique<TPgBulkLoad>(*this, table, columns);
}

// The address without a password, for messages.
std::string Masked(std::string text);

std::string Display(PGconn* conn, const std::string& conninfo) {
    if (!conn) return Masked(conninfo);
    const char* host = PQhost(conn);
    const char* port = PQport(conn);
    const char* db = PQdb(conn);
    const char* user = PQuser(conn);
    std::string h = host && *host ? host : "localhost";
    if (h.front() == '/') h = "[" + h + "]";
    return "postgresql://" + std::string(user && *user ? std::string(user) + "@" : "") + h + ":" +
           (port && *port ? port : "5432") + "/" + (db ? db : "");
}

void IgnoreNotice(void*, const char*) {}

// The address as the user gave it, with any password blotted out.
std::string Masked(std::string text) {
    if (const std::size_t scheme = text.find("://"); scheme != std::string::npos) {
        const std::size_t at = text.find('@', scheme);
        const std::size_t colon = text.find(':', scheme + 3);
        if (at != std::string::npos && colon != std::string::npos && colon < at) text.replace(colon + 1, at - colon - 1, "***");
    }
    for (std::size_t p = text.find("password="); p != std::string::npos; p = text.find("password=", p + 1)) {
        std::size_t end = p + 9;
        while (end < text.size() && text[end] != ' ' && text[end] != '&') ++end;
        text.replace(p + 9, end - p - 9, "***");
    }
    return text;
}

}  // namespace

std::unique_ptr<IEngineConnection> OpenPgConnection(const std::string& conninfo, const TEngineOptions& options) {
    // A malformed address is told before anything is tried.
    char* err = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.c_str(), &err);
    if (!parsed) {
        std::string text = err ? err : "out of memory";
        PQfreemem(err);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        throw EOraError("", "the server address \"" + Masked(conninfo) + "\" is malformed: " + text);
    }
    PQconninfoFree(parsed);
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "card-reports", conninfo.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn) throw EOraError("", "cannot reach the server \"" + Masked(conninfo) + "\": out of memory");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string text = PQerrorMessage(conn);
        const std::string where = Display(conn, conninfo);
        PQfinish(conn);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        throw EOraError("", "cannot connect to the server \"" + where + "\": " + text);
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    auto c = std::make_unique<TPgConnection>(conn, Display(conn, conninfo));
    (void)options;
    // The session's own tables hold a hundred thousand ticks without spilling to disk.
    c->Execute("SET client_encoding = 'UTF8'; SET TimeZone = 'UTC'; SET extra_float_digits = 1; SET temp_buffers = '64MB'");
    InstallPgDialect(*c);
    return c;
}

}  // namespace ora
