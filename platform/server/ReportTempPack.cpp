// RUV_REPORT_TEMP_PACK: the temporary lists the reports read. A list the window sends
// (an object TARRAYOBJECT holding TDBITEM elements) becomes the rows of its data type in
// the session's private X$ARRAY, replacing the earlier list of that type; with
// ALL_RECORD = 1 and no elements, every object of the kind is listed.
#include "server/Packages.h"

#include "ora/OraError.h"
#include "rtl/Strings.h"

namespace server {

namespace {

using ora::TOraDataType;
using ora::TParamType;

// Describes one GET_SELECT_ procedure: its name, its object parameter, how its data type is found,
// and the query that lists every object. AllRows must yield exactly five columns in the order of
// the INSERT in SendList.
struct TListKind {
    const char* Procedure;
    const char* ListParam;
    const char* DataTypeKey;  // the parameter naming the data type; null: the DATA_TYPE argument
    const char* DefaultType;
    const char* AllRows;      // every object of the kind: ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID
};

// Each entry becomes one registered procedure. Cards are listed by their number (NAME) as ID,
// leaving out state 100. Only the typed service query has a ?2 parameter.
const TListKind kKinds[] = {
    {"GET_SELECT_CARDLIST", "PID_CARDLIST", "dtCARD", "CARD",
     "SELECT NAME, 'карта: ' || CAST(NAME AS TEXT), 'карта: ' || CAST(NAME AS TEXT), CAST(NAME AS TEXT), CLIENT_ID FROM CARD "
     "WHERE ID_CARD_STATE <> 100"},
    {"GET_SELECT_POSLIST", "PID_POSLIST", "dtPOS", "POS",
     "SELECT ID_POS, NAME, FULLNAME, FIELD_FOR_FIND, POS_DEPARTMENT FROM POS"},
    {"GET_SELECT_SERVICELIST", "PID_SERVICELIST", "dtSERVICE", "SERVICE",
     "SELECT ID_SERVICE, NAME, NAME, CODE, CAST(NULL AS NUMBER) FROM SERVICE"},
    {"GET_SELECT_SERVICELIST_TYPE", "PID_SERVICELIST", nullptr, "SERVICE",
     "SELECT ID_SERVICE, NAME, NAME, CODE, CAST(NULL AS NUMBER) FROM SERVICE WHERE SERVICE_TYPE = ?2 OR ?2 IS NULL"},
    {"GET_SELECT_SHEM_LIST", "PID_SHEM_LIST", "dtSHEM", "SHEM",
     "SELECT RUV_TYPE, NAME, DESCRIPTION, CAST(RUV_TYPE AS TEXT), CAST(NULL AS NUMBER) FROM BONUS_SCHEME"},
};

// For a kind with a key, the data type is the PARAMS value of that key. For example, with no
// dtCARD row (or an empty value) it is "CARD". Without a key, the trimmed DATA_TYPE argument is
// used and must not be empty.
std::string DataTypeOf(ora::TCallContext& c, const TListKind& k) {
    if (!k.DataTypeKey) {
        const std::string t = rtl::Trim(c.ArgText("DATA_TYPE"));
        if (t.empty()) c.Raise("no data type is given (DATA_TYPE is empty)");
        return t;
    }
    ora::IEngineStatement& st = c.Session().Cached("SELECT VALUE FROM PARAMS WHERE NAME = ?1");
    st.Bind(1, k.DataTypeKey);
    std::string v = st.Step() ? std::string(st.ColumnText(0)) : std::string();
    st.Reset();
    return v.empty() ? k.DefaultType : v;
}

// The service type a typed list's data type names ("oil" or "goods"), or none.
rtl::Variant ServiceTypeOf(const std::string& dataType) {
    // The match is a case-insensitive substring check, and "oil" is tested first. For example,
    // "Oil_Goods" gives "oil" and "GOODS_X" gives "goods". A NULL result makes "?2 IS NULL" true,
    // so every service is listed.
    const std::string t = rtl::LowerCase(dataType);
    if (t.find("oil") != std::string::npos) return "oil";
    if (t.find("good") != std::string::npos) return "goods";
    return rtl::Variant::Null();
}

void SendList(ora::TCallContext& c, const TListKind& k) {
    const std::string dt = DataTypeOf(c, k);
    ora::IEngineConnection& db = c.Db();
    // The earlier rows of this data type are deleted first, so a call with no elements and
    // ALL_RECORD other than 1 leaves the list empty.
    ora::IEngineStatement& clear = c.Session().Cached("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = ?1");
    clear.Bind(1, dt);
    clear.Step();
    clear.Reset();
    const ora::TOraObject* list = c.ArgObject(k.ListParam);
    const ora::TOraObject* items = nullptr;
    if (list) {
        if (list->Type().Name != "TARRAYOBJECT")
            c.Raise(std::string("the parameter ") + k.ListParam + " is of type " + list->Type().Name + ", not TARRAYOBJECT");
        // The elements are held in the list object's MYARRAY attribute.
        items = &const_cast<ora::TOraObject*>(list)->AttrObject("MYARRAY");
    }
    // A list parameter that was not sent counts as zero elements.
    const int n = items ? items->Count() : 0;
    const bool all = c.ArgFloat("ALL_RECORD") == 1.0;
    // Sent elements take precedence: with n > 0 they are inserted even when ALL_RECORD is 1.
    if (n == 0 && all) {
        // Prepared anew for each call and passed through ServerSql. "SELECT ?1, *" puts the data
        // type in front of the five columns of AllRows.
        auto st = db.Prepare(c.Session().ServerSql(std::string("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME, CAPTION, "
                                                               "FIELD_FOR_FIND, SUB_ID) SELECT ?1, * FROM (") +
                                                   k.AllRows + ")"));
        st->Bind(1, dt);
        // The second parameter is bound only when the kind's query has one, that is, for the typed
        // service list.
        if (st->ParamCount() >= 2) st->Bind(2, ServiceTypeOf(dt));
        st->Step();
    } else {
        ora::IEngineStatement& ins = c.Session().Cached(
            "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (int i = 0; i < n; ++i) {
            const ora::TOraObject& e = items->Element(i);
            // Resetting at the top of the loop readies the statement after the previous Step. The
            // reset after the loop leaves the cached statement ready even when n is 0.
            ins.Reset();
            ins.Bind(1, dt);
            ins.Bind(2, e.AttrValue("ID"));
            ins.Bind(3, e.AttrValue("NAME"));
            ins.Bind(4, e.AttrValue("CAPTION"));
            ins.Bind(5, e.AttrValue("FIELD_FOR_FIND"));
            ins.Bind(6, e.AttrValue("SUB_ID"));
            ins.Step();
        }
        ins.Reset();
    }
    // Returns the list just written, read back in SEQ order.
    c.SetCursor("DATASET", {"SELECT ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?1 ORDER BY SEQ",
                            {dt},
                            {}});
}

}  // namespace

void RegisterReportTempPack(ora::TOraSession& s, const std::string& schema) {
    for (const TListKind& k : kKinds) {
        // Every procedure takes the list object (in/out) and ALL_RECORD. Only keyless kinds also
        // take DATA_TYPE, and DATASET comes last.
        std::vector<ora::TProcParamDesc> params = {
            {k.ListParam, TOraDataType::Object, TParamType::ptInputOutput, "TARRAYOBJECT"},
            {"ALL_RECORD", TOraDataType::Float, TParamType::ptInput, ""}};
        if (!k.DataTypeKey) params.push_back({"DATA_TYPE", TOraDataType::String, TParamType::ptInput, ""});
        params.push_back({"DATASET", TOraDataType::Cursor, TParamType::ptOutput, ""});
        // Points into kKinds, which has static storage, so the captured pointer stays valid.
        const TListKind* kind = &k;
        s.RegisterProcedure({schema, std::string("RUV_REPORT_TEMP_PACK.") + k.Procedure, params,
                             [kind](ora::TCallContext& c) { SendList(c, *kind); }});
    }
    s.RegisterProcedure({schema,
                         "RUV_REPORT_TEMP_PACK.CLEAR_OF_DATATYPE",
                         {{"PDATA_TYPE", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             // The data type is matched exactly, untrimmed, unlike in SendList.
                             ora::IEngineStatement& st = c.Session().Cached("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = ?1");
                             st.Bind(1, c.ArgText("PDATA_TYPE"));
                             st.Step();
                             st.Reset();
                         }});
    s.RegisterProcedure({schema,
                         "RUV_REPORT_TEMP_PACK.INS_X$ARRAY",
                         {{"PNAME", TOraDataType::String, TParamType::ptInput, ""},
                          {"PID_GROUP", TOraDataType::Float, TParamType::ptInput, ""},
                          {"PGROUP_NAME", TOraDataType::String, TParamType::ptInput, ""},
                          {"PCAPTION", TOraDataType::String, TParamType::ptInput, ""},
                          {"PDATA_TYPE", TOraDataType::String, TParamType::ptInput, ""}},
                         [](ora::TCallContext& c) {
                             if (c.ArgText("PDATA_TYPE").empty()) c.Raise("no data type is given (PDATA_TYPE is empty)");
                             ora::IEngineStatement& st = c.Session().Cached(
                                 "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME, CAPTION, GROUP_ID, GROUP_NAME) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
                             const std::string name = c.ArgText("PNAME");
                             char* end = nullptr;
                             // The ID is numeric only when all of PNAME parses as a number. For
                             // example, "1234" gives 1234 and " 12" gives 12, but "12a" or ""
                             // gives NULL. NAME always keeps the text, and the card pack's lists
                             // skip rows with a NULL ID.
                             const double id = std::strtod(name.c_str(), &end);
                             st.Bind(1, c.ArgText("PDATA_TYPE"));
                             st.Bind(2, !name.empty() && !*end ? rtl::Variant(id) : rtl::Variant::Null());
                             st.Bind(3, name);
                             st.Bind(4, c.Arg("PCAPTION"));
                             // RUV_CARD_PACK's grouped write-off report takes max(GROUP_ID) per
                             // card. A negative group there stands for the card's own lowest
                             // subgroup.
                             st.Bind(5, c.Arg("PID_GROUP"));
                             st.Bind(6, c.Arg("PGROUP_NAME"));
                             st.Step();
                             st.Reset();
                         }});
}

}  // namespace server
