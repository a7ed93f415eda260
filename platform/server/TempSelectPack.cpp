// TEMP_SELECT_PACK: the tick store of the selectable queries. A tick is a row (service
// identity, query name, ROWID_QUERY) of the session's private X$ORDER_LINES_REPORT.
#include "server/Packages.h"

#include "ora/OraError.h"
#include "rtl/Strings.h"

namespace server {

namespace {

using ora::TOraDataType;
using ora::TParamType;

// The type codes RCheckAll accepts; they are also published as the package variables cnstALL,
// cnstNOT and cnstINVERT.
constexpr const char* kAll = "ALL";
constexpr const char* kNot = "NOT";
constexpr const char* kInvert = "INVERT";

// The input list shared by INS_ORDER_LINES_REPORT and DEL_ORDER_LINES_REPORT.
std::vector<ora::TProcParamDesc> Keys() {
    return {{"PGUID_SERVICE", TOraDataType::String, TParamType::ptInput, ""},
            {"PNAME_QUERY", TOraDataType::String, TParamType::ptInput, ""},
            {"PROWID_QUERY", TOraDataType::String, TParamType::ptInput, ""}};
}

// Binds the values to ?1, ?2 … in order, runs the statement once and resets it, so the cached
// statement is ready for the next call.
void RunCached(ora::TCallContext& c, const char* sql, std::initializer_list<rtl::Variant> values) {
    ora::IEngineStatement& st = c.Session().Cached(sql);
    int i = 1;
    for (const rtl::Variant& v : values) st.Bind(i++, v);
    st.Step();
    st.Reset();
}

void CheckKey(const ora::TCallContext& c, const char* name) {
    // Raises through the call context with the parameter's name.
    if (c.ArgText(name).empty()) c.Raise(std::string("the parameter ") + name + " is empty");
}

// Marks every row the statement gives (by its ROWID_QUERY) as ticked, unticked or
// inverted for the service and query. Ticking is one statement; unticking and inverting
// read the statement into a work table first, so a statement that itself reads the tick
// store sees it as it was.
void RCheckAll(ora::TCallContext& c) {
    CheckKey(c, "PGUID_SERVICE");
    CheckKey(c, "PNAME_QUERY");
    const std::string guid = c.ArgText("PGUID_SERVICE");
    // Only the query name is trimmed, the same way INS and DEL trim it, so a tick made by any of
    // them matches the others.
    const std::string query = rtl::Trim(c.ArgText("PNAME_QUERY"));
    // The type is matched trimmed and case-insensitively: " not " is taken as NOT.
    const std::string type = rtl::UpperCase(rtl::Trim(c.ArgText("PTYPERCHECK")));
    if (type != kAll && type != kNot && type != kInvert)
        c.Raise("unknown type code '" + c.ArgText("PTYPERCHECK") + "' (expected " + kAll + ", " + kNot + " or " + kInvert + ")");
    const std::string statement = c.ArgText("PSQL");
    if (rtl::Trim(statement).empty()) c.Raise("no statement is given (PSQL is empty)");
    // The statement is translated only to check it. It must be a single query with no parameters
    // left, because it is embedded as a subquery and only ORA$GUID and ORA$QUERY are bound.
    const auto t = c.Session().Translate(statement, c.Procedure().FullName());
    if (t->Kind != ora::TStatementKind::Select) c.Raise("the statement is not a query");
    if (!t->Binds.empty()) c.Raise("the statement still has the parameter :" + t->Binds.front());
    // The parameters that fill :ORA$GUID and :ORA$QUERY in the ALL insert.
    ora::TOraParams keys;
    keys.CreateParam(ora::TOraDataType::String, "ORA$GUID", ora::TParamType::ptInput).SetAsString(guid);
    keys.CreateParam(ora::TOraDataType::String, "ORA$QUERY", ora::TParamType::ptInput).SetAsString(query);
    // The statement is the window's, in the Oracle dialect; so is what reads it. A
    // statement that reads the tick store itself sees it as it was before the call.
    const std::string rows = "(SELECT DISTINCT ROWID_QUERY AS ROWID_QUERY FROM (" + statement +
                             ") WHERE ROWID_QUERY IS NOT NULL) ORA$ROWS";
    if (type == kAll) {
        // One statement: the rows not ticked yet go into the store.
        try {
            // NOT EXISTS skips rows that are already ticked, and DISTINCT in rows removes repeats
            // within the statement, so the primary key is never violated.
            c.Session().ExecSQL("INSERT INTO \"X$ORDER_LINES_REPORT\" (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) SELECT :ORA$GUID, "
                                ":ORA$QUERY, ORA$ROWS.ROWID_QUERY FROM " + rows +
                                    " WHERE NOT EXISTS (SELECT 1 FROM \"X$ORDER_LINES_REPORT\" ORA$X WHERE ORA$X.GUID_SERVICE = "
                                    ":ORA$GUID AND ORA$X.NAME_QUERY = :ORA$QUERY AND ORA$X.ROWID_QUERY = ORA$ROWS.ROWID_QUERY)",
                                keys, c.Procedure().FullName());
        } catch (const ora::EOraError& e) {
            // An engine error from the window's statement is re-raised from the procedure with the
            // engine's message.
            c.Raise("the statement cannot be read: " + e.EngineMessage());
        }
        return;
    }
    ora::IEngineConnection& db = c.Db();
    // Clears any rows an earlier call left behind, so only this statement's rows are counted.
    db.Execute("DELETE FROM \"X$RCHECK_WORK\"");
    try {
        ora::TOraParams none;
        // The statement's rows are read in full before the tick store changes.
        c.Session().ExecSQL("INSERT INTO \"X$RCHECK_WORK\" (ROWID_QUERY) SELECT ROWID_QUERY FROM " + rows, none,
                            c.Procedure().FullName());
    } catch (const ora::EOraError& e) {
        c.Raise("the statement cannot be read: " + e.EngineMessage());
    }
    const rtl::Variant g(guid), q(query);
    if (type == kNot) {
        // NOT: removes this service's and query's ticks for every row that was read.
        RunCached(c, "DELETE FROM \"X$ORDER_LINES_REPORT\" WHERE GUID_SERVICE = ?1 AND NAME_QUERY = ?2 AND ROWID_QUERY IN "
                     "(SELECT ROWID_QUERY FROM \"X$RCHECK_WORK\")", {g, q});
    } else {
        // INVERT first records in HAD whether each row was ticked. For example, with row A ticked
        // and B not, A gets HAD=1 and B gets HAD=0. The delete then removes A and the insert adds
        // B, and because HAD was fixed first, B is not deleted again.
        RunCached(c, "UPDATE \"X$RCHECK_WORK\" SET HAD = CASE WHEN EXISTS (SELECT 1 FROM \"X$ORDER_LINES_REPORT\" x WHERE "
                     "x.GUID_SERVICE = ?1 AND x.NAME_QUERY = ?2 AND x.ROWID_QUERY = \"X$RCHECK_WORK\".ROWID_QUERY) THEN 1 ELSE 0 END",
                  {g, q});
        RunCached(c, "DELETE FROM \"X$ORDER_LINES_REPORT\" WHERE GUID_SERVICE = ?1 AND NAME_QUERY = ?2 AND ROWID_QUERY IN "
                     "(SELECT ROWID_QUERY FROM \"X$RCHECK_WORK\" WHERE HAD = 1)", {g, q});
        // This insert has no column list, so it relies on the table's column order: GUID_SERVICE,
        // NAME_QUERY, ROWID_QUERY.
        RunCached(c, "INSERT INTO \"X$ORDER_LINES_REPORT\" SELECT ?1, ?2, ROWID_QUERY FROM \"X$RCHECK_WORK\" WHERE HAD = 0",
                  {g, q});
    }
    // Leaves the work table empty after the call.
    db.Execute("DELETE FROM \"X$RCHECK_WORK\"");
}

}  // namespace

void RegisterTempSelectPack(ora::TOraSession& s, const std::string& schema) {
    s.RegisterVariable(schema, "TEMP_SELECT_PACK.cnstALL", kAll);
    s.RegisterVariable(schema, "TEMP_SELECT_PACK.cnstNOT", kNot);
    s.RegisterVariable(schema, "TEMP_SELECT_PACK.cnstINVERT", kInvert);
    // INSERT OR IGNORE makes ticking an already ticked row do nothing instead of breaking the
    // primary key.
    s.RegisterProcedure({schema, "TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", Keys(), [](ora::TCallContext& c) {
                             CheckKey(c, "PGUID_SERVICE");
                             CheckKey(c, "PNAME_QUERY");
                             CheckKey(c, "PROWID_QUERY");
                             RunCached(c, "INSERT OR IGNORE INTO \"X$ORDER_LINES_REPORT\" VALUES (?1, ?2, ?3)",
                                       {c.ArgText("PGUID_SERVICE"), rtl::Trim(c.ArgText("PNAME_QUERY")), c.ArgText("PROWID_QUERY")});
                         }});
    // The keys are not checked here; deleting a row that is not ticked changes nothing.
    s.RegisterProcedure({schema, "TEMP_SELECT_PACK.DEL_ORDER_LINES_REPORT", Keys(), [](ora::TCallContext& c) {
                             RunCached(c,
                                       "DELETE FROM \"X$ORDER_LINES_REPORT\" WHERE GUID_SERVICE = ?1 AND NAME_QUERY = ?2 AND "
                                       "ROWID_QUERY = ?3",
                                       {c.ArgText("PGUID_SERVICE"), rtl::Trim(c.ArgText("PNAME_QUERY")), c.ArgText("PROWID_QUERY")});
                         }});
    // Attach looks for this procedure to tell whether a schema's objects are already registered.
    s.RegisterProcedure({schema,
                         "TEMP_SELECT_PACK.RCHECK_ALL",
                         {{"PGUID_SERVICE", TOraDataType::String, TParamType::ptInput, ""},
                          {"PNAME_QUERY", TOraDataType::String, TParamType::ptInput, ""},
                          {"PSQL", TOraDataType::String, TParamType::ptInput, ""},
                          {"PTYPERCHECK", TOraDataType::String, TParamType::ptInput, ""}},
                         RCheckAll});
    s.RegisterProcedure({schema,
                         "TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                          {"PGUID_SERVICE", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             // Returns the distinct, sorted names of the queries that have ticks
                             // for the service.
                             c.SetCursor("RESULT", {"SELECT DISTINCT NAME_QUERY FROM \"X$ORDER_LINES_REPORT\" WHERE "
                                                    "GUID_SERVICE = ?1 ORDER BY NAME_QUERY",
                                                    {c.ArgText("PGUID_SERVICE")},
                                                    {}});
                         }});
}

}  // namespace server
