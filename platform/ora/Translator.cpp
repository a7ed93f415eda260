/*
 * Turns one statement text into a TTranslation. TranslateWith builds a parser and picks the writer
 * for the dialect, then chooses a translator by the statement's leading word. Each translator
 * reads its tokens in order and builds out.Sql through the writer's Table, Ident, Expr and Query.
 * Binds and column hints go into the same out the writer was made with. A block becomes a list of
 * steps (procedure calls, assignments, COMMIT, ROLLBACK) rather than one SQL text. Server scripts
 * are cut at semicolons, and each piece is translated with a catalog that knows no schema before
 * the engine runs it.
 */
#include "ora/Translator.h"

#include "ora/SqlWriter.h"

namespace ora {

ETranslateError::ETranslateError(const std::string& construct, int line, int column)
    : EOraError("", construct + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")"),
      construct_(construct) {}

namespace sql {

// ------------------------------------------------------------------ statements

void EndOfStatement(TParser& p) {
    // The closing semicolon is optional, but any token after it fails, even a second statement, so
    // one call translates exactly one statement.
    p.AcceptOp(";");
    if (!p.AtEnd())
        p.Fail("more text after the end of the statement (\"" + TParser::Display(p.Peek()) + "\")", p.Peek());
}

void TranslateSelect(TParser& p, TSqlWriter& w, TTranslation& out) {
    auto q = p.ParseQuery();
    EndOfStatement(p);
    out.Kind = TStatementKind::Select;
    out.Sql = w.Query(*q);
    // Hints run on the parsed tree after the SQL is written and take only the first core's select
    // items, so a compound query's columns get the names and types of its first SELECT.
    w.Hints(*q);
}

void TranslateInsert(TParser& p, TSqlWriter& w, TTranslation& out) {
    p.ExpectWord("INSERT");
    // INSERT OR IGNORE of the server's own statements: rows that would break a key are
    // left out.
    bool ignore = false;
    // OR IGNORE is read only in Server mode; in Oracle mode the OR is not consumed and
    // ExpectWord("INTO") fails on it.
    if (w.Mode() == TSqlMode::Server && p.AcceptWord("OR")) {
        p.ExpectWord("IGNORE");
        ignore = true;
    }
    p.ExpectWord("INTO");
    std::vector<std::string> parts;
    std::vector<bool> quoted;
    const TToken& at = p.Peek();
    p.ParseDotted(parts, quoted);
    std::string r =
        (ignore ? w.InsertIgnoreHead() : std::string("INSERT INTO ")) + w.Table(parts, quoted, at.Line, at.Column);
    // The tail is fixed now but appended only at the very end, after the VALUES rows or the query.
    const std::string tail = ignore ? w.InsertIgnoreTail() : std::string();
    // One plain name after the table is taken as an alias and dropped from the output; VALUES and
    // SELECT are excluded so they are not swallowed.
    if (p.Peek().Is(TTokenKind::Name) && !p.Peek().IsWord("VALUES") && !p.Peek().IsWord("SELECT")) p.Next();  // alias
    if (p.AcceptOp("(")) {
        // "(" followed by SELECT is a query in parentheses, not a column list, and the statement
        // ends there.
        if (p.Peek().IsWord("SELECT")) {
            auto q = p.ParseQuery();
            p.ExpectOp(")");
            out.Kind = TStatementKind::Insert;
            out.Sql = r + " " + w.Query(*q) + tail;
            EndOfStatement(p);
            return;
        }
        r += " (";
        bool first = true;
        do {
            const TToken& c = p.Next();
            if (!p.IsNameToken(c)) p.Fail("a column name expected in the INSERT column list", c);
            std::string name = c.Text;
            // For t.col only the part after the dot is written.
            if (p.AcceptOp(".")) name = p.Next().Text;  // t.col
            r += (first ? "" : ", ") + w.Ident(name, c.Is(TTokenKind::QuotedName));
            first = false;
        } while (p.AcceptOp(","));
        p.ExpectOp(")");
        r += ")";
    }
    if (p.AcceptWord("VALUES")) {
        r += " VALUES ";
        // One row in the dialect; the server's own statements may give several.
        bool firstRow = true;
        // Further rows separated by commas are read only in Server mode; in Oracle mode a comma
        // after the first row is left for EndOfStatement, which fails on it.
        do {
            p.ExpectOp("(");
            r += (firstRow ? "(" : ", (");
            bool first = true;
            do {
                r += (first ? "" : ", ") + w.Expr(*p.ParseExpr());
                first = false;
            } while (p.AcceptOp(","));
            p.ExpectOp(")");
            r += ")";
            firstRow = false;
        } while (w.Mode() == TSqlMode::Server && p.AcceptOp(","));
    } else if (p.Peek().IsWord("SELECT")) {
        r += " " + w.Query(*p.ParseQuery());
    } else {
        p.Fail("VALUES or SELECT expected in INSERT", p.Peek());
    }
    if (p.Peek().IsWord("RETURNING")) p.Fail("RETURNING … INTO", p.Peek());
    EndOfStatement(p);
    out.Kind = TStatementKind::Insert;
    out.Sql = r + tail;
}

// Writes the target of UPDATE or DELETE. A word after the table other than SET or WHERE is its
// alias. Without one, schema.T is given T as alias, so references written T.col still find the
// table. Table may prefix that name with the schema.
std::string TargetAndAlias(TParser& p, TSqlWriter& w) {
    std::vector<std::string> parts;
    std::vector<bool> quoted;
    const TToken& at = p.Peek();
    p.ParseDotted(parts, quoted);
    std::string r = w.Table(parts, quoted, at.Line, at.Column);
    if (p.Peek().Is(TTokenKind::QuotedName) ||
        (p.Peek().Is(TTokenKind::Name) && !p.Peek().IsWord("SET") && !p.Peek().IsWord("WHERE"))) {
        r += " AS " + w.Ident(p.Peek().Text, p.Peek().Is(TTokenKind::QuotedName));
        p.Next();
    } else if (parts.size() > 1) {
        r += " AS " + w.Ident(parts.back(), quoted.back());
    }
    return r;
}

void TranslateUpdate(TParser& p, TSqlWriter& w, TTranslation& out) {
    p.ExpectWord("UPDATE");
    std::string r = "UPDATE " + TargetAndAlias(p, w) + " SET ";
    p.ExpectWord("SET");
    bool first = true;
    do {
        std::vector<std::string> parts;
        std::vector<bool> quoted;
        // Only the last part of the SET target is written.
        p.ParseDotted(parts, quoted);  // t.col: the engine takes the bare column
        p.ExpectOp("=");
        r += (first ? "" : ", ") + w.Ident(parts.back(), quoted.back()) + " = " + w.Expr(*p.ParseExpr());
        first = false;
    } while (p.AcceptOp(","));
    if (p.AcceptWord("WHERE")) r += " WHERE " + w.Expr(*p.ParseExpr());
    EndOfStatement(p);
    out.Kind = TStatementKind::Update;
    out.Sql = r;
}

void TranslateDelete(TParser& p, TSqlWriter& w, TTranslation& out) {
    p.ExpectWord("DELETE");
    // DELETE T and DELETE FROM T are both accepted.
    p.AcceptWord("FROM");
    std::string r = "DELETE FROM " + TargetAndAlias(p, w);
    if (p.AcceptWord("WHERE")) r += " WHERE " + w.Expr(*p.ParseExpr());
    EndOfStatement(p);
    out.Kind = TStatementKind::Delete;
    out.Sql = r;
}

// Each step runs up to its ";". Only NULL, COMMIT, ROLLBACK, assignments to a bind and procedure
// calls are allowed. Anything else fails with its position.
void TranslateBlock(TParser& p, TSqlWriter& w, TTranslation& out, const ICatalog& catalog) {
    if (p.Peek().IsWord("DECLARE")) p.Fail("a block with declarations (DECLARE)", p.Peek());
    p.ExpectWord("BEGIN");
    out.Kind = TStatementKind::Block;
    while (!p.Peek().IsWord("END")) {
        // Without this check a block missing END would loop at the end token forever.
        if (p.AtEnd()) p.Fail("a block without END", p.Peek());
        const TToken& at = p.Peek();
        TBlockStep step;
        if (p.AcceptWord("NULL")) {
            step.Kind = TBlockStep::TKind::Null;
        } else if (p.AcceptWord("COMMIT")) {
            p.AcceptWord("WORK");
            step.Kind = TBlockStep::TKind::Commit;
        } else if (p.AcceptWord("ROLLBACK")) {
            p.AcceptWord("WORK");
            step.Kind = TBlockStep::TKind::Rollback;
        } else if (at.Is(TTokenKind::Bind) && p.Peek(1).IsOp(":=")) {
            p.Next();
            p.Next();
            step.Kind = TBlockStep::TKind::Assign;
            // The target is upper-cased and recorded as a bind, so it appears in out.Binds even if
            // the expression uses no bind.
            step.Target = Upper(at.Text);
            w.UseBind(step.Target);
            // A lone call of a server function is run as a procedure call; any other
            // expression is evaluated by the engine.
            PNode e = p.ParseExpr();
            // A plain name other than SYSDATE or USER, such as pkg.proc, may be a procedure called
            // without parentheses.
            const bool bareName =
                e->Kind == TNodeKind::Col && !e->Outer &&
                !(e->Parts.size() == 1 && (SameWord(e->Parts[0], "SYSDATE") || SameWord(e->Parts[0], "USER")));
            if ((e->Kind == TNodeKind::Call || bareName) &&
                !(e->Parts.size() == 1 && IsOracleBuiltin(Upper(e->Parts[0])))) {
                const auto [schema, object] = w.Resolve(e->Parts, *e);
                // A name that is also a SQL function stays an expression when called with
                // parentheses; only a bare name or a procedure-only name becomes a procedure step.
                if (catalog.HasProcedure(schema, object) && (bareName || !catalog.SqlFunction(schema, object))) {
                    step.Schema = schema;
                    step.Object = object;
                    for (const auto& k : e->Kids) {
                        TCallArg a;
                        a.Sql = w.Expr(*k);
                        // An argument that is just a bind is marked, so the step can pass the bind
                        // itself rather than the value of its SQL text.
                        if (k->Kind == TNodeKind::Bind) a.BareBind = k->Text;
                        step.Args.push_back(std::move(a));
                    }
                }
            }
            // When no procedure matched, the whole expression is written as SQL for the engine to
            // evaluate.
            if (step.Object.empty()) step.Sql = w.Expr(*e);
        } else if (p.IsNameToken(at)) {
            step.Kind = TBlockStep::TKind::Call;
            std::vector<std::string> parts;
            std::vector<bool> quoted;
            p.ParseDotted(parts, quoted);
            // This node only carries the position that Resolve reports when it fails.
            TNode where;
            where.Line = at.Line;
            where.Column = at.Column;
            const auto [schema, object] = w.Resolve(parts, where);
            if (!catalog.HasProcedure(schema, object))
                p.Fail("the unknown server procedure " + schema + "." + object, at);
            step.Schema = schema;
            step.Object = object;
            // Both "proc;" and "proc();" give a call with no arguments.
            if (p.AcceptOp("(") && !p.AcceptOp(")")) {
                do {
                    TCallArg a;
                    // name => value gives a named argument, its name upper-cased.
                    if (p.IsNameToken(p.Peek()) && p.Peek(1).IsOp("=>")) {
                        a.Name = Upper(p.Next().Text);
                        p.Next();
                    }
                    PNode e = p.ParseExpr();
                    a.Sql = w.Expr(*e);
                    if (e->Kind == TNodeKind::Bind) a.BareBind = e->Text;
                    step.Args.push_back(std::move(a));
                } while (p.AcceptOp(","));
                p.ExpectOp(")");
            }
        } else if (at.IsWord("IF") || at.IsWord("FOR") || at.IsWord("LOOP") || at.IsWord("WHILE") ||
                   at.IsWord("SELECT") || at.IsWord("INSERT") || at.IsWord("UPDATE") || at.IsWord("DELETE") ||
                   at.IsWord("EXECUTE") || at.IsWord("BEGIN") || at.IsWord("EXCEPTION")) {
            // Control statements and nested DML are refused by name, so the message says which
            // statement is not supported.
            p.Fail("the block statement " + Upper(at.Text), at);
        } else {
            p.Unexpected();
        }
        p.ExpectOp(";");
        out.Steps.push_back(std::move(step));
    }
    p.ExpectWord("END");
    EndOfStatement(p);
}

std::unique_ptr<TSqlWriter> MakeWriter(const ICatalog& catalog, TTranslation& out, TSqlDialect dialect, TSqlMode mode) {
    // Every dialect other than PostgreSQL gets the SQLite writer.
    if (dialect == TSqlDialect::PostgreSQL) return MakePgWriter(catalog, out, mode);
    return MakeSQLiteWriter(catalog, out, mode);
}

TTranslation TranslateWith(std::string_view sql, const ICatalog& catalog, TSqlDialect dialect, TSqlMode mode) {
    TParser p(sql);
    // The server's own statements may select without FROM; Oracle texts must name a table (DUAL).
    if (mode == TSqlMode::Server) p.AllowSelectWithoutFrom();
    TTranslation out;
    const auto writer = MakeWriter(catalog, out, dialect, mode);
    TSqlWriter& w = *writer;
    const TToken& first = p.Peek();
    std::size_t k = 0;
    while (p.Peek(k).IsOp("(")) ++k;
    const TToken& word = p.Peek(k);
    if (word.IsWord("SELECT"))
        TranslateSelect(p, w, out);
    else if (word.IsWord("WITH"))
        p.Fail("a WITH clause", word);
    else if (first.IsWord("INSERT"))
        TranslateInsert(p, w, out);
    else if (first.IsWord("UPDATE"))
        TranslateUpdate(p, w, out);
    else if (first.IsWord("DELETE"))
        TranslateDelete(p, w, out);
    else if (first.IsWord("CREATE") && mode == TSqlMode::Server) {
        out.Kind = TStatementKind::Ddl;
        // DDL is handed to the writer as the whole original text, not as tokens, so nothing after
        // it is checked here.
        out.Sql = w.Ddl(sql);
    } else if (first.IsWord("BEGIN") || first.IsWord("DECLARE"))
        TranslateBlock(p, w, out, catalog);
    else if (first.IsWord("COMMIT") || first.IsWord("ROLLBACK")) {
        out.Kind = first.IsWord("COMMIT") ? TStatementKind::Commit : TStatementKind::Rollback;
        p.Next();
        p.AcceptWord("WORK");
        EndOfStatement(p);
    } else if (first.Is(TTokenKind::End))
        p.Fail("an empty statement", first);
    else if (first.Is(TTokenKind::Macro))
        p.Fail("the macro &" + first.Text + " that was not expanded", first);
    else
        p.Fail("the statement " + TParser::Display(first) + " …", first);
    return out;
}

}  // namespace sql

using namespace sql;

// Classifies a statement without translating it; text that cannot be tokenized is Unknown. WITH
// counts as Select here, although TranslateWith refuses it.
TStatementKind StatementKindOf(std::string_view sql) {
    std::vector<TToken> t;
    try {
        t = Tokenize(sql);
    } catch (const ETranslateError&) {
        return TStatementKind::Unknown;
    }
    std::size_t i = 0;
    while (t[i].IsOp("(")) ++i;
    const TToken& w = t[i];
    if (w.IsWord("SELECT") || w.IsWord("WITH")) return TStatementKind::Select;
    if (w.IsWord("INSERT")) return TStatementKind::Insert;
    if (w.IsWord("UPDATE")) return TStatementKind::Update;
    if (w.IsWord("DELETE")) return TStatementKind::Delete;
    if (w.IsWord("BEGIN") || w.IsWord("DECLARE")) return TStatementKind::Block;
    if (w.IsWord("COMMIT")) return TStatementKind::Commit;
    if (w.IsWord("ROLLBACK")) return TStatementKind::Rollback;
    return TStatementKind::Unknown;
}

TTranslation Translate(std::string_view oracleSql, const ICatalog& catalog, TSqlDialect dialect) {
    return TranslateWith(oracleSql, catalog, dialect, TSqlMode::Oracle);
}

TTranslation TranslateServerSql(std::string_view sql, const ICatalog& catalog, TSqlDialect dialect) {
    return TranslateWith(sql, catalog, dialect, TSqlMode::Server);
}

// Cuts at ";" tokens and at the end token, using token offsets so a ";" inside a literal or
// comment does not split. Pieces exclude the ";". For "A; ;B" the pieces are "A" and "B": the
// blank piece is dropped.
std::vector<std::string> SplitStatements(std::string_view script) {
    std::vector<std::string> out;
    const std::vector<TToken> t = Tokenize(script);
    std::size_t start = 0;
    for (const TToken& tok : t) {
        if (!(tok.IsOp(";") || tok.Is(TTokenKind::End))) continue;
        const std::string piece(script.substr(start, tok.Offset - start));
        if (piece.find_first_not_of(" \t\r\n") != std::string::npos) {
            // A piece made only of comments is no statement.
            if (!Tokenize(piece).front().Is(TTokenKind::End)) out.push_back(piece);
        }
        // The next piece starts after the separator token.
        start = tok.Offset + tok.Length;
    }
    return out;
}

namespace {

// A catalog that knows no schema: the server's own statements name their tables plainly.
class TNoCatalog final : public ICatalog {
public:
    // With no schema known, any schema.name table fails in Table. A dotted call resolves to the
    // default schema, finds no SqlFunction and fails as an unknown function.
    std::optional<std::string> SchemaPrefix(std::string_view) const override { return std::nullopt; }
    std::string DefaultSchema() const override { return ""; }
    std::optional<std::string> SqlFunction(std::string_view, std::string_view) const override { return std::nullopt; }
    bool HasProcedure(std::string_view, std::string_view) const override { return false; }
};

}  // namespace

std::string ServerSqlFor(const IEngineConnection& db, std::string_view sql) {
    // One catalog serves every call, since it keeps no state.
    static const TNoCatalog none;
    try {
        return TranslateServerSql(sql, none, db.Dialect()).Sql;
    } catch (const ETranslateError& e) {
        // The first 80 characters of the statement identify it in the raised error, with the
        // translator's message after it.
        std::string head(sql.substr(0, 80));
        throw EOraError(head, "the server's statement is not understood: " + e.EngineMessage());
    }
}

void ExecServerScript(IEngineConnection& db, std::string_view script) {
    // Statements are translated and executed one by one in script order. A translation failure
    // throws, so the statements after it are not run, while the earlier ones have already been
    // executed.
    for (const std::string& statement : SplitStatements(script)) db.Execute(ServerSqlFor(db, statement));
}

}  // namespace ora
