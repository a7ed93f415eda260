// PARAM_PACK and its companions: the emitent record, the main currency, parameter
// values, the user's name, which server objects exist (REQUEST) and the report rights of
// MENUPACK.
#include "server/Packages.h"

#include "ora/OraError.h"
#include "rtl/Strings.h"

namespace server {

namespace {

using ora::TOraDataType;
using ora::TParamType;

// Runs a cached statement and returns the first column of its first row as text. The argument is
// bound as ?1 only when it is not empty. No row, or a NULL value, gives an empty string, so
// callers cannot tell a missing or NULL value from empty text.
std::string TextOf(ora::TCallContext& c, const char* sql, const rtl::Variant& arg) {
    ora::IEngineStatement& st = c.Session().Cached(sql);
    if (!arg.IsEmpty()) st.Bind(1, arg);
    std::string v = st.Step() && st.ColumnType(0) != ora::TEngineType::Null ? std::string(st.ColumnText(0)) : std::string();
    // The cached statement is reused by later calls, so it is reset before returning.
    st.Reset();
    return v;
}

// Serves both GET_MAIN_MES names. With several IS_MAIN rows the lowest ID wins. No row, a NULL
// name or an empty short name all raise, because TextOf returns the same empty string for each.
void MainCurrency(ora::TCallContext& c) {
    const std::string v = TextOf(c, "SELECT SHORT_NAME FROM CURRENCY WHERE IS_MAIN = 1 ORDER BY ID", {});
    if (v.empty()) c.Raise("no main currency is set (CURRENCY.IS_MAIN)");
    c.SetResult(v);
}

}  // namespace

void RegisterParamPack(ora::TOraSession& s, const std::string& schema) {
    s.RegisterProcedure({schema,
                         "PARAM_PACK.INF_EMITENT",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""}},
                         [](ora::TCallContext& c) {
                             c.SetCursor("RESULT", {"SELECT EMITENT, FIRM_NAME, MARK, NAME, ADDRESS, INN, KPP, PHONE, BIC, "
                                                    "ACCOUNT, ID_EMITENT FROM EMITENT WHERE IS_OWN = 1 ORDER BY ID_EMITENT",
                                                    {},
                                                    {}});
                         }});
    // One text result description, shared by the three procedures that return text.
    const ora::TProcParamDesc result{"RESULT", TOraDataType::String, TParamType::ptResult, ""};
    s.RegisterProcedure({schema, "PARAM_PACK.GET_MAIN_MES", {result}, MainCurrency});
    s.RegisterProcedure({schema, "PC_PARAM_PACK.GET_MAIN_MES", {result}, MainCurrency});
    s.RegisterProcedure({schema,
                         "PARAM_PACK.GET_PARAM",
                         {result, {"PNAME", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             // The value keeps its stored type (ColumnValue, not text). A found
                             // row holding NULL returns NULL; only a name with no row raises.
                             ora::IEngineStatement& st = c.Session().Cached("SELECT VALUE FROM PARAMS WHERE NAME = ?1");
                             st.Bind(1, c.ArgText("PNAME"));
                             const bool found = st.Step();
                             const rtl::Variant v = found ? st.ColumnValue(0) : rtl::Variant::Null();
                             // The reset comes before the check, so the cached statement is ready
                             // whatever follows.
                             st.Reset();
                             if (!found) c.Raise("there is no parameter " + c.ArgText("PNAME"));
                             c.SetResult(v);
                         }});
    // The login is matched case-insensitively by upper-casing both sides. With no user row or an
    // empty FULL_NAME, the session username is returned as given, not upper-cased.
    s.RegisterProcedure({schema, "GET_USER", {result}, [](ora::TCallContext& c) {
                             const std::string login = rtl::UpperCase(c.Session().Username());
                             const std::string name = TextOf(c, "SELECT FULL_NAME FROM USERS WHERE upper(LOGIN) = ?1", login);
                             c.SetResult(name.empty() ? c.Session().Username() : name);
                         }});
    s.RegisterProcedure({schema,
                         "MENUPACK.GET_ACTIVE_RIGHTS_REP",
                         {{"RESULT", TOraDataType::Float, TParamType::ptResult, ""},
                          {"PKEY", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             // The user's own row decides; else the row for everyone; else the report is open.
                             ora::IEngineStatement& st = c.Session().Cached(
                                 "SELECT ALLOWED FROM REPORT_RIGHTS WHERE REPORT_KEY = ?1 AND (upper(LOGIN) = ?2 OR LOGIN = '*') "
                                 "ORDER BY CASE WHEN LOGIN = '*' THEN 1 ELSE 0 END");
                             // The key is trimmed and upper-cased, for example " rep1 " becomes
                             // "REP1". REPORT_KEY is compared without upper(), so it only matches
                             // when stored in upper case.
                             st.Bind(1, rtl::UpperCase(rtl::Trim(c.ArgText("PKEY"))));
                             st.Bind(2, rtl::UpperCase(c.Session().Username()));
                             // The ORDER BY puts the user's own row before the '*' row, so only
                             // the first row counts. No row means 1 (open). Any non-zero ALLOWED,
                             // such as 5, gives 1.
                             const long long allowed = st.Step() ? st.ColumnInt(0) : 1;
                             st.Reset();
                             c.SetResult(allowed != 0 ? 1LL : 0LL);
                         }});
    // REQUEST(kind, object type, name, owner): '1' when the schema has such an object.
    ora::TOraSession* session = &s;
    // The lambda holds a pointer to the session and a copy of the schema. The kind argument (a[0])
    // and the owner argument (a[3]) are not read.
    s.RegisterSqlFunction(schema, "REQUEST", 4, [session, schema](std::span<const rtl::Variant> a) -> rtl::Variant {
        const std::string type = a[1].IsClear() ? "" : rtl::UpperCase(a[1].AsString());
        const std::string name = a[2].IsClear() ? "" : rtl::UpperCase(a[2].AsString());
        // A clear or empty name gives "0" before any lookup.
        if (name.empty()) return "0";
        if (type == "PACKAGE") return session->HasPackage(schema, name) ? "1" : "0";
        // Tables and views are looked up by name in the connection, without the schema. Any other
        // type, such as PROCEDURE or an empty type, checks the registered procedures.
        if (type == "TABLE" || type == "VIEW") return session->Connection().TableExists(name) ? "1" : "0";
        return session->HasProcedure(schema, name) ? "1" : "0";
    });
}

void RegisterLangPack(ora::TOraSession& s) {
    // Registered under the fixed schema OC_57XX, whatever schema the other packages use.
    s.RegisterProcedure({"OC_57XX",
                         "LANG_PACK.SAVE_RUSSIAN_PHRASE",
                         {{"PTEXT", TOraDataType::String, TParamType::ptInput, ""},
                          {"PID_DFM", TOraDataType::Float, TParamType::ptInput, ""},
                          {"PNOTE", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             const std::string text = rtl::Trim(c.ArgText("PTEXT"));
                             if (text.empty()) return;  // nothing to keep
                             // With INSERT OR IGNORE, a row the table's constraints reject (for
                             // example as a duplicate) is skipped instead of raising. PID_DFM and
                             // PNOTE are stored as given; only the text is trimmed.
                             ora::IEngineStatement& st = c.Session().Cached(
                                 "INSERT OR IGNORE INTO \"OC_57XX$PHRASE\"(FK_DFM, RUSSIAN, NOTE) VALUES (?1, ?2, ?3)");
                             st.Bind(1, c.Arg("PID_DFM"));
                             st.Bind(2, text);
                             st.Bind(3, c.Arg("PNOTE"));
                             st.Step();
                             st.Reset();
                         }});
}

}  // namespace server
