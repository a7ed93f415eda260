// RUV_CARD_PACK: the card reports' procedures over the servicings.
//
// Which cards: those of the session's temporary list of the report's cards (data type
// "card_sel", one row per card number, written by the window or by a windowless run
// through RUV_REPORT_TEMP_PACK.INS_X$ARRAY). An empty list gives no rows.
//
// Which service points: PTYPETRN (P_TYPE_EMITENT) is the server code of an ownership
// kind, the value of one of the parameters ALL_EM (every point; also an empty code),
// ALL_EXT (every point but those of the own filial), INT_EM (the own emitent's points),
// EXT_EM (other emitents' points), INT_FIL (the own emitent's points of the filial the
// parameter OWN_FILIAL names) and EXT_FIL (the own emitent's points of its other
// filials). The own emitent is the EMITENT row with IS_OWN = 1. An unknown code fails,
// naming it.
//
// The period runs from the begin to the end, both included (the window's period ends
// at 23:59:59.999 of its last day).
#include "server/Packages.h"
#include "server/RuvCardPackSql.h"

#include "ora/OraError.h"
#include "rtl/Strings.h"

#include <string>
#include <vector>

namespace server {

namespace cardpack {

std::string PosKindCondition(ora::TCallContext& c, const std::string& code) {
    const std::string trimmed = rtl::Trim(code);
    if (trimmed.empty()) return kAllPoints;
    ora::IEngineStatement& st = c.Session().Cached(
        "SELECT NAME FROM PARAMS WHERE VALUE = ?1 AND NAME IN ('ALL_EM', 'ALL_EXT', 'INT_EM', 'EXT_EM', 'INT_FIL', "
        "'EXT_FIL')");
    st.Bind(1, trimmed);
    const std::string kind = st.Step() ? std::string(st.ColumnText(0)) : std::string();
    st.Reset();
    if (kind.empty())
        c.Raise("unknown kind of service points '" + trimmed +
                "' (expected the value of ALL_EM, ALL_EXT, INT_EM, EXT_EM, INT_FIL or EXT_FIL)");
    const std::string own = "p.ID_EMITENT IN (SELECT ID_EMITENT FROM EMITENT WHERE IS_OWN = 1)";
    const std::string ownFilial = "p.ID_FILIAL = (SELECT CAST(VALUE AS INTEGER) FROM PARAMS WHERE NAME = 'OWN_FILIAL')";
    if (kind == "ALL_EM") return kAllPoints;
    if (kind == "INT_EM") return own;
    if (kind == "EXT_EM") return "NOT (" + own + ")";
    if (kind == "INT_FIL") return "(" + own + " AND " + ownFilial + ")";
    // A point without a filial is no point of the own filial (the CASE counts unknown as no).
    if (kind == "EXT_FIL") return "(" + own + " AND (CASE WHEN " + ownFilial + " THEN 1 ELSE 0 END) = 0)";
    return "(CASE WHEN " + own + " AND " + ownFilial + " THEN 1 ELSE 0 END) = 0";  // ALL_EXT
}

double PeriodArg(ora::TCallContext& c, const char* name) {
    if (c.ArgIsNull(name)) c.Raise(std::string("the period is not given (") + name + " is empty)");
    return c.ArgFloat(name);
}

void CheckPeriod(ora::TCallContext& c, double begin, double end, const char* beginName, const char* endName) {
    if (end < begin) c.Raise(std::string("the period ends before it begins (") + endName + " < " + beginName + ")");
}

std::string ListDataType(ora::TCallContext& c, const char* key, const char* fallback) {
    ora::IEngineStatement& st = c.Session().Cached("SELECT VALUE FROM PARAMS WHERE NAME = ?1");
    st.Bind(1, key);
    std::string v = st.Step() ? std::string(st.ColumnText(0)) : std::string();
    st.Reset();
    return v.empty() ? fallback : v;
}

std::string ReportCards() {
    return std::string("(SELECT DISTINCT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = '") + kReportCardsType +
           "' AND ID IS NOT NULL)";
}

std::string ReportCardsWithGroup() {
    return std::string("(SELECT ID, max(GROUP_ID) AS GROUP_ID FROM \"X$ARRAY\" WHERE DATA_TYPE = '") +
           kReportCardsType + "' AND ID IS NOT NULL GROUP BY ID)";
}

std::string CardGroupColumns(const std::string& groupId, const std::string& card) {
    const std::string id = "(CASE WHEN " + groupId + " >= 0 THEN " + groupId +
                           " ELSE (SELECT min(i.ID_SUBGROUP) FROM CARD_SUBGROUP_ITEM i WHERE i.ID_CARD = " + card +
                           ".ID_CARD) END)";
    return id +
           " AS ID_GROUP, (SELECT g.NAME || ': ' || sg.NAME FROM CARD_SUBGROUP sg JOIN CARD_SUPERGROUP g ON "
           "g.ID_SUPERGROUP = sg.ID_SUPERGROUP WHERE sg.ID_SUBGROUP = " +
           id + ") AS GROUP_NAME";
}

}  // namespace cardpack

namespace {

using ora::TOraDataType;
using ora::TParamType;
using namespace cardpack;

// The cards of the report: numbers of the temporary list, each once.
const std::string kReportCards = ReportCards();

// GET_CARD_TRN: the servicings of the report's cards in the period at the points of the
// kind, one row each, ordered by card number, then (PGROUP_OF_CLIENT = 1) the client,
// then time. P_SEPARATE_IBS_TRN = 1 takes the goods transactions too; 0
// only the others. The client columns are those of the client the servicing was made
// for; owner is the card's holder.
void GetCardTrn(ora::TCallContext& c) {
    const double begin = PeriodArg(c, "PDATEOFSTART"), end = PeriodArg(c, "PDATEOFEND");
    CheckPeriod(c, begin, end, "PDATEOFSTART", "PDATEOFEND");
    std::vector<rtl::Variant> binds{begin, end};
    const bool withGoods = !c.ArgIsNull("P_SEPARATE_IBS_TRN") && c.ArgFloat("P_SEPARATE_IBS_TRN") == 1.0;
    const bool byClient = c.ArgIsNull("PGROUP_OF_CLIENT") || c.ArgFloat("PGROUP_OF_CLIENT") == 1.0;
    const std::string kind = PosKindCondition(c, c.ArgText("PTYPETRN"));
    std::string sql =
        "SELECT t.CLIENT_ID AS CLIENT_ID, coalesce(cl.WHO, 0) AS WHO, cl.FIELD_FOR_FIND AS CLNT_FIELD_FOR_FIND, "
        "cl.NAME AS CLIENT_NAME, c.NAME AS GRAPH_NUM, t.DATEOF AS DATEOF, p.FULLNAME AS POS_FULLNAME, "
        "s.CODE AS ID_SERVICE, s.NAME AS SERVICE, t.AMOUNT AS AMOUNT, t.BASE_PRICE AS BASE_PRICE, "
        "t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, t.AFTER_PRICE AS AFTER_PRICE, t.AFTER_SUMPRICE AS AFTER_SUMPRICE, "
        "t.DISCOUNT AS DISCOUNT, t.DISCOUNT_PERCENT AS DISCOUNT_PERCENT, t.TYPE_DISCOUNT AS TYPE_DISCOUNT, "
        "tm.NUM AS TERMINAL, t.BONUS AS BONUS, t.CURRENT_BONUS AS CURRENT_BONUS, c.CARRIER AS OWNER, "
        "p.ADDRESS AS POS_ADDRESS "
        "FROM " + kReportCards + " sel JOIN CARD c ON c.NAME = sel.ID "
        "JOIN SERVICING t ON t.ID_CARD = c.ID_CARD "
        "LEFT JOIN CLIENT cl ON cl.ID = t.CLIENT_ID "
        "JOIN POS p ON p.ID_POS = t.ID_POS JOIN SERVICE s ON s.ID_SERVICE = t.ID_SERVICE "
        "JOIN TERMINAL tm ON tm.ID_TERMINAL = t.ID_TERMINAL "
        "WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2" +
        std::string(withGoods ? "" : " AND t.IS_IBS = 0") + " AND " + kind +
        " ORDER BY c.NAME, " + (byClient ? "t.CLIENT_ID, " : "") + "t.DATEOF, t.ID_TRN";
    c.SetCursor("DATASET", {sql, binds, {}});
}

// WRITTEN_BONUS_TRN: the bonuses written off the report's cards in the period at the
// points of the kind, as negative amounts; CURRENT_BONUS is the card's bonus after the
// write-off. The client columns are the card's client's.
// P_IS_GROUPPING = 1 gives one row per card instead: TRN_COUNT write-offs summed into
// BONUS, the last one's time and the bonus after it, no point or terminal, and the card's
// subgroup (ID_GROUP, GROUP_NAME) as the turnover per card shows it.
void WrittenBonusTrn(ora::TCallContext& c) {
    const double begin = PeriodArg(c, "P_BEGINNING"), end = PeriodArg(c, "P_ENDING");
    CheckPeriod(c, begin, end, "P_BEGINNING", "P_ENDING");
    std::vector<rtl::Variant> binds{begin, end};
    const std::string kind = PosKindCondition(c, c.ArgText("P_TYPE_EMITENT"));
    const bool grouped = !c.ArgIsNull("P_IS_GROUPPING") && c.ArgFloat("P_IS_GROUPPING") == 1.0;
    const std::string client =
        "SELECT c.CLIENT_ID AS CLIENT_ID, coalesce(cl.WHO, 0) AS WHO, cl.FIELD_FOR_FIND AS FIELD_FOR_FIND, "
        "cl.NAME AS CLIENT_NAME, c.NAME AS GRAPH_NUM, ";
    const std::string inPeriod = "w.DATE_OF >= ?1 AND w.DATE_OF <= ?2 AND " + kind;
    std::string sql;
    if (!grouped) {
        sql = client +
              "w.DATE_OF AS DATE_OF, p.FULLNAME AS POS_FULLNAME, tm.NUM AS TERMINAL, -w.ADDED_BONUS AS BONUS, "
              "w.CURRENT_BONUS AS CURRENT_BONUS, c.CARRIER AS OWNER, p.ADDRESS AS POS_ADDRESS "
              "FROM " +
              kReportCards +
              " sel JOIN CARD c ON c.NAME = sel.ID "
              "JOIN WRITTEN_BONUS w ON w.ID_CARD = c.ID_CARD LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID "
              "JOIN POS p ON p.ID_POS = w.ID_POS JOIN TERMINAL tm ON tm.ID_TERMINAL = w.ID_TERMINAL "
              "WHERE " +
              inPeriod + " ORDER BY c.NAME, w.DATE_OF, w.ID";
    } else {
        // One pass over the cards' write-offs makes the sums; the bonus after the last one
        // is looked up once per card.
        sql =
            client +
            "x.DATE_OF AS DATE_OF, NULL AS POS_FULLNAME, NULL AS TERMINAL, x.TRN_COUNT AS TRN_COUNT, x.BONUS AS BONUS, "
            "(SELECT w.CURRENT_BONUS FROM WRITTEN_BONUS w JOIN POS p ON p.ID_POS = w.ID_POS WHERE w.ID_CARD = "
            "x.ID_CARD AND " +
            inPeriod +
            " ORDER BY w.DATE_OF DESC, w.ID DESC LIMIT 1) AS CURRENT_BONUS, "
            "c.CARRIER AS OWNER, NULL AS POS_ADDRESS, " +
            CardGroupColumns("x.GROUP_ID", "c") +
            " FROM (SELECT w.ID_CARD AS ID_CARD, max(sel.GROUP_ID) AS GROUP_ID, count(*) AS TRN_COUNT, "
            "-round(sum(w.ADDED_BONUS), 2) AS BONUS, max(w.DATE_OF) AS DATE_OF "
            "FROM " +
            ReportCardsWithGroup() +
            " sel JOIN CARD c ON c.NAME = sel.ID "
            "JOIN WRITTEN_BONUS w ON w.ID_CARD = c.ID_CARD JOIN POS p ON p.ID_POS = w.ID_POS "
            "WHERE " +
            inPeriod +
            " GROUP BY w.ID_CARD) x "
            "JOIN CARD c ON c.ID_CARD = x.ID_CARD LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID ORDER BY c.NAME";
    }
    c.SetCursor("RESULT", {sql, binds, {}});
}

// GET_CARD_TRN_1: the servicings of the report's cards in the period at the points of
// the kind whose discount percent lies in [P_DIS_PER_FROM, P_DIS_PER_TO] (an empty bound
// is open), under the bonus schemes of the temporary scheme list when one was sent
// (data type of the parameter dtSHEM), ordered by card number and time. RUV_TYPE is the
// scheme the servicing was made under.
void GetCardTrn1(ora::TCallContext& c) {
    const double begin = PeriodArg(c, "PDATEOFSTART"), end = PeriodArg(c, "PDATEOFEND");
    CheckPeriod(c, begin, end, "PDATEOFSTART", "PDATEOFEND");
    std::vector<rtl::Variant> binds{begin, end, c.Arg("P_DIS_PER_FROM"), c.Arg("P_DIS_PER_TO")};
    if (!c.ArgIsNull("P_DIS_PER_FROM") && !c.ArgIsNull("P_DIS_PER_TO") &&
        c.ArgFloat("P_DIS_PER_TO") < c.ArgFloat("P_DIS_PER_FROM"))
        c.Raise("the discount range ends before it begins (P_DIS_PER_TO < P_DIS_PER_FROM)");
    const std::string kind = PosKindCondition(c, c.ArgText("PTYPETRN"));
    const std::string schemes =
        "(SELECT coalesce((SELECT VALUE FROM PARAMS WHERE NAME = 'dtSHEM'), 'SHEM'))";
    std::string sql =
        "SELECT t.CLIENT_ID AS CLIENT_ID, coalesce(cl.WHO, 0) AS WHO, cl.FIELD_FOR_FIND AS CLNT_FIELD_FOR_FIND, "
        "cl.NAME AS CLIENT_NAME, c.NAME AS GRAPH_NUM, t.RUV_TYPE AS RUV_TYPE, b.NAME AS RUV_TYPE_NAME, "
        "t.DATEOF AS DATE_FORMAT, t.BONUS AS BONUS, t.CURRENT_BONUS AS CURRENT_BONUS, "
        "t.DISCOUNT_PERCENT AS DISCOUNT_PERCENT, t.TYPE_DISCOUNT AS TYPE_DISCOUNT, t.DISCOUNT AS DISCOUNT, "
        "t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, t.AFTER_SUMPRICE AS AFTER_SUMPRICE "
        "FROM " + kReportCards + " sel JOIN CARD c ON c.NAME = sel.ID "
        "JOIN SERVICING t ON t.ID_CARD = c.ID_CARD "
        "LEFT JOIN CLIENT cl ON cl.ID = t.CLIENT_ID JOIN BONUS_SCHEME b ON b.RUV_TYPE = t.RUV_TYPE "
        "JOIN POS p ON p.ID_POS = t.ID_POS "
        "WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND (t.DISCOUNT_PERCENT >= ?3 OR ?3 IS NULL) "
        "AND (t.DISCOUNT_PERCENT <= ?4 OR ?4 IS NULL) AND " + kind +
        " AND (NOT EXISTS (SELECT 1 FROM \"X$ARRAY\" WHERE DATA_TYPE = " + schemes + ") "
        "OR t.RUV_TYPE IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = " + schemes + ")) "
        "ORDER BY c.NAME, t.DATEOF, t.ID_TRN";
    c.SetCursor("DATASET", {sql, binds, {}});
}

}  // namespace

void RegisterRuvCardPack(ora::TOraSession& s, const std::string& schema) {
    const ora::TProcParamDesc type{"PTYPETRN", TOraDataType::String, TParamType::ptInput, ""};
    const ora::TProcParamDesc start{"PDATEOFSTART", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc finish{"PDATEOFEND", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc dataset{"DATASET", TOraDataType::Cursor, TParamType::ptOutput, ""};
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARD_TRN",
                         {type,
                          {"PGROUP_OF_CLIENT", TOraDataType::Float, TParamType::ptInput, ""},
                          start,
                          finish,
                          {"P_SEPARATE_IBS_TRN", TOraDataType::Float, TParamType::ptInput, ""},
                          dataset},
                         GetCardTrn});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.WRITTEN_BONUS_TRN",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                          {"P_BEGINNING", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_ENDING", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_IS_GROUPPING", TOraDataType::Float, TParamType::ptInput, ""},
                          {"P_TYPE_EMITENT", TOraDataType::String, TParamType::ptInput, ""}},
                         WrittenBonusTrn});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARD_TRN_1",
                         {type,
                          start,
                          finish,
                          {"P_DIS_PER_FROM", TOraDataType::Float, TParamType::ptInput, ""},
                          {"P_DIS_PER_TO", TOraDataType::Float, TParamType::ptInput, ""},
                          dataset},
                         GetCardTrn1});
    cardpack::RegisterRuvCardTurnover(s, schema);
    cardpack::RegisterRuvCardRegister(s, schema);
    cardpack::RegisterRuvCardBonus(s, schema);
}

}  // namespace server
