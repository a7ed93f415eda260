#include "server/ServerObjects.h"

#include "server/Packages.h"
#include "server/Schema.h"

namespace server {

namespace {

// The session's own tables: every connection has its own rows, and they go with it.
void MakePrivateTables(ora::TOraSession& s) {
    s.ExecServer(
        "CREATE TEMP TABLE IF NOT EXISTS \"X$ORDER_LINES_REPORT\"(GUID_SERVICE VARCHAR2(40) NOT NULL,"
        " NAME_QUERY VARCHAR2(50) NOT NULL, ROWID_QUERY VARCHAR2(40) NOT NULL,"
        " PRIMARY KEY(GUID_SERVICE, NAME_QUERY, ROWID_QUERY));"
        // SEQ keeps the order a list was sent in.
        "CREATE TEMP TABLE IF NOT EXISTS \"X$ARRAY\"(SEQ INTEGER PRIMARY KEY, DATA_TYPE VARCHAR2(20) NOT NULL, ID NUMBER,"
        " NAME VARCHAR2(255), CAPTION VARCHAR2(255), FIELD_FOR_FIND VARCHAR2(255), SUB_ID NUMBER, GROUP_ID NUMBER,"
        " GROUP_NAME VARCHAR2(100), EXTRA VARCHAR2(255));"
        "CREATE INDEX IF NOT EXISTS \"X$ARRAY_TYPE\" ON \"X$ARRAY\"(DATA_TYPE, ID);"
        "CREATE TEMP TABLE IF NOT EXISTS \"X$RCHECK_WORK\"(ROWID_QUERY VARCHAR2(40) PRIMARY KEY, HAD NUMBER(1));");
}

}  // namespace

void Attach(ora::TOraSession& session) {
    // The packages live in the processing schema; a session that names none works in the
    // schema the database was made for.
    auto registerAll = [](ora::TOraSession& s) {
        if (s.Schema().empty()) s.SetSchema(ProcessingSchema(s.Connection()));
        const std::string schema = s.Schema();
        if (s.FindProcedure(schema, "TEMP_SELECT_PACK.RCHECK_ALL")) return;  // this schema's objects are there
        using ora::TOraDataType;
        s.RegisterType({schema, "TDBITEM", false,
                        {{"ID", TOraDataType::Float, ""},
                         {"NAME", TOraDataType::String, ""},
                         {"CAPTION", TOraDataType::String, ""},
                         {"FIELD_FOR_FIND", TOraDataType::String, ""},
                         {"SUB_ID", TOraDataType::Float, ""}},
                        ""});
        s.RegisterType({schema, "TARRAY", true, {}, "TDBITEM"});
        s.RegisterType({schema, "TARRAYOBJECT", false, {{"MYARRAY", TOraDataType::Object, "TARRAY"}}, ""});
        RegisterTempSelectPack(s, schema);
        RegisterReportTempPack(s, schema);
        RegisterParamPack(s, schema);
        RegisterRuvCardPack(s, schema);
        RegisterLangPack(s);
    };
    session.AddConnectHook([registerAll](ora::TOraSession& s) {
        // A database without the schema register would fail only at the first query, naming
        // some view; it is named for what it is at once.
        ProcessingSchema(s.Connection());
        MakePrivateTables(s);
        registerAll(s);
    });
}

}  // namespace server
