// RUV_CARD_PACK's turnover procedures: the servicings of the report's cards in the
// period summed per card, per card and service, per card and service point, per card,
// point and service, and per card split into oil products and goods. The cards, the
// ownership kinds and the period are those of RuvCardPack.cpp.
//
// What every row sums over one group of servicings: TRN_COUNT servicings, AMOUNT their
// quantities (rounded to 3 decimals), BEFORE_SUMPRICE, DISCOUNT and AFTER_SUMPRICE their
// sums without discount, discount and sums with it, and where asked SUMBONUS (BONUS) the
// bonuses they earned (sums rounded to kopecks). Written-off bonuses are not servicings
// and come through WRITTEN_BONUS_TRN.
//
// Goods transactions (SERVICING.IS_IBS = 1) are counted only where a procedure says so:
// the turnover per card and per service point never count them, as the turnover by
// servicing does not, so the reports over the same servicings agree on their totals.
//
// Each procedure reads the period's servicings of the chosen cards once, through the
// servicings' (card, time) index, sums them in one grouping, and then looks up the
// names of the few resulting groups.
#include "server/Packages.h"
#include "server/RuvCardPackSql.h"

#include "ora/OraError.h"

#include <string>
#include <vector>

namespace server::cardpack {

namespace {

using ora::TOraDataType;
using ora::TParamType;

// The sums of a group of servicings (alias t), named as the cursors name them.
std::string Sums(bool bonus, const char* bonusName = "SUMBONUS") {
    return std::string(
               "count(*) AS TRN_COUNT, round(sum(t.AMOUNT), 3) AS AMOUNT, round(sum(t.BEFORE_SUMPRICE), 2) AS "
               "BEFORE_SUMPRICE, "
               "round(sum(t.DISCOUNT), 2) AS DISCOUNT, round(sum(t.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE") +
           (bonus ? std::string(", round(sum(t.BONUS), 2) AS ") + bonusName : std::string());
}

// The sums as the outer query passes them on (alias x).
std::string SumColumns(bool bonus, const char* bonusName = "SUMBONUS") {
    return std::string(
               "x.TRN_COUNT AS TRN_COUNT, x.AMOUNT AS AMOUNT, x.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, x.DISCOUNT AS "
               "DISCOUNT, "
               "x.AFTER_SUMPRICE AS AFTER_SUMPRICE") +
           (bonus ? std::string(", x.") + bonusName + " AS " + bonusName : std::string());
}

// The columns the sums make, for the data set's field types when a cursor has no rows.
std::vector<ora::TColumnHint> SumHints(std::initializer_list<const char*> more = {}) {
    std::vector<ora::TColumnHint> hints;
    for (const char* n : {"TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "SUMBONUS", "BONUS"})
        hints.push_back({n, ora::TValueHint::Number, 0});
    for (const char* n : more) hints.push_back({n, ora::TValueHint::Number, 0});
    return hints;
}

// The servicings of the report's cards: card c, servicing t, and the point p when the
// conditions need it (the kind of points); and those in the period (?1, ?2).
std::string CardServicings(const std::string& cards, bool points = false) {
    return " FROM " + cards + " sel JOIN CARD c ON c.NAME = sel.ID JOIN SERVICING t ON t.ID_CARD = c.ID_CARD" +
           (points ? " JOIN POS p ON p.ID_POS = t.ID_POS" : "");
}
const char* const kInPeriod = " WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2";
std::string PeriodServicings(const std::string& cards, bool points = false) {
    return CardServicings(cards, points) + kInPeriod;
}

struct TPeriod {
    double Begin, End;
};

TPeriod Period(ora::TCallContext& c) {
    const TPeriod p{PeriodArg(c, "PDATEOFSTART"), PeriodArg(c, "PDATEOFEND")};
    CheckPeriod(c, p.Begin, p.End, "PDATEOFSTART", "PDATEOFEND");
    return p;
}

// GET_CARD_BALANSE: one row per card, or with PGROUP_OF_CLIENT = 1 per card and the
// client the servicings were made for, ordered by card number and client: the
// servicings (goods transactions not counted) at the points of the kind PTYPETRN, with
// BONUS the bonuses they earned. The client columns are that client's (the card's client
// without the grouping); owner is the card's holder; ID_GROUP and GROUP_NAME the card's
// subgroup (RuvCardPackSql.h).
void GetCardBalanse(ora::TCallContext& c) {
    const TPeriod period = Period(c);
    const bool byClient = c.ArgIsNull("PGROUP_OF_CLIENT") || c.ArgFloat("PGROUP_OF_CLIENT") == 1.0;
    const std::string kind = PosKindCondition(c, c.ArgText("PTYPETRN"));
    const std::string client = byClient ? "t.CLIENT_ID" : "c.CLIENT_ID";
    const std::string sql =
        "SELECT x.CLIENT_ID AS CLIENT_ID, coalesce(cl.WHO, 0) AS WHO, cl.FIELD_FOR_FIND AS FIELD_FOR_FIND, cl.NAME AS "
        "CLIENT_NAME, "
        "c.NAME AS GRAPH_NUM, " +
        SumColumns(true, "BONUS") + ", " + CardGroupColumns("x.GROUP_ID", "c") +
        ", c.CARRIER AS OWNER "
        "FROM (SELECT t.ID_CARD AS ID_CARD, " +
        client + " AS CLIENT_ID, max(sel.GROUP_ID) AS GROUP_ID, " + Sums(true, "BONUS") +
        PeriodServicings(ReportCardsWithGroup(), kind != kAllPoints) + " AND t.IS_IBS = 0 AND " + kind +
        " GROUP BY t.ID_CARD, " + client +
        ") x "
        "JOIN CARD c ON c.ID_CARD = x.ID_CARD LEFT JOIN CLIENT cl ON cl.ID = x.CLIENT_ID ORDER BY c.NAME, x.CLIENT_ID";
    c.SetCursor("RESULT", {sql, {period.Begin, period.End}, SumHints({"CLIENT_ID", "ID_GROUP"})});
}

// GET_CARD_SERVICE_BALANSE and GET_CARD_SERVICE_BONUS_BLNS: one row per card and service,
// ordered by card number and the service's code: the servicings at the points of the
// kind PTYPETRN, the goods transactions too when P_SEPARATE_IBS_TRN = 1. ID_SERVICE is
// the service's code. The bonus variant adds SUMBONUS, the bonuses earned.
void GetCardServiceBalanse(ora::TCallContext& c, bool bonus) {
    const TPeriod period = Period(c);
    const bool withGoods = !c.ArgIsNull("P_SEPARATE_IBS_TRN") && c.ArgFloat("P_SEPARATE_IBS_TRN") == 1.0;
    const std::string kind = PosKindCondition(c, c.ArgText("PTYPETRN"));
    const std::string sql = "SELECT c.NAME AS GRAPH_NUM, s.CODE AS ID_SERVICE, s.NAME AS SERVICE, " +
                            SumColumns(bonus) + " FROM (SELECT t.ID_CARD AS ID_CARD, t.ID_SERVICE AS ID_SERVICE, " +
                            Sums(bonus) + PeriodServicings(ReportCards(), kind != kAllPoints) +
                            (withGoods ? "" : " AND t.IS_IBS = 0") + " AND " + kind +
                            " GROUP BY t.ID_CARD, t.ID_SERVICE) x "
                            "JOIN CARD c ON c.ID_CARD = x.ID_CARD JOIN SERVICE s ON s.ID_SERVICE = x.ID_SERVICE ORDER "
                            "BY c.NAME, s.CODE, s.ID_SERVICE";
    c.SetCursor("DATASET", {sql, {period.Begin, period.End}, SumHints()});
}

// The service points of the temporary list (data type of the parameter dtPOS); the
// window sends every point when the operator chose none.
std::string ListedPoints(ora::TCallContext& c, std::vector<rtl::Variant>& binds) {
    binds.push_back(ListDataType(c, "dtPOS", "POS"));
    return "t.ID_POS IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?" + std::to_string(binds.size()) + ")";
}

// GET_CARD_POS_BALANSE and GET_CARD_POS_BONUS_BLNS: one row per card and service point,
// ordered by card number and the point's find text: the servicings (goods transactions
// not counted) at the points of the temporary list. POS_FIELD_FOR_FIND and POS_FULLNAME
// are the point's; the bonus variant adds SUMBONUS, the bonuses earned.
void GetCardPosBalanse(ora::TCallContext& c, bool bonus) {
    const TPeriod period = Period(c);
    std::vector<rtl::Variant> binds{period.Begin, period.End};
    const std::string points = ListedPoints(c, binds);
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, p.FIELD_FOR_FIND AS POS_FIELD_FOR_FIND, p.FULLNAME AS POS_FULLNAME, " +
        SumColumns(bonus) + " FROM (SELECT t.ID_CARD AS ID_CARD, t.ID_POS AS ID_POS, " + Sums(bonus) +
        PeriodServicings(ReportCards()) + " AND t.IS_IBS = 0 AND " + points +
        " GROUP BY t.ID_CARD, t.ID_POS) x "
        "JOIN CARD c ON c.ID_CARD = x.ID_CARD JOIN POS p ON p.ID_POS = x.ID_POS ORDER BY c.NAME, p.FIELD_FOR_FIND, "
        "p.ID_POS";
    c.SetCursor("DATASET", {sql, binds, SumHints()});
}

// GET_CARD_POSSERVICE_BALANSE and GET_CARD_POSSERVICE_BONUS_BLNS: one row per card,
// service point and service, ordered by card number, the point's find text and the
// service's code: the servicings (goods transactions not counted) at the points of the
// temporary list. ID_SERVICE is the service's number; the bonus variant adds SUMBONUS.
void GetCardPosServiceBalanse(ora::TCallContext& c, bool bonus) {
    const TPeriod period = Period(c);
    std::vector<rtl::Variant> binds{period.Begin, period.End};
    const std::string points = ListedPoints(c, binds);
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, p.FIELD_FOR_FIND AS POS_FIELD_FOR_FIND, p.FULLNAME AS POS_FULLNAME, "
        "s.ID_SERVICE AS ID_SERVICE, s.NAME AS SERVICE, " +
        SumColumns(bonus) + " FROM (SELECT t.ID_CARD AS ID_CARD, t.ID_POS AS ID_POS, t.ID_SERVICE AS ID_SERVICE, " +
        Sums(bonus) + PeriodServicings(ReportCards()) + " AND t.IS_IBS = 0 AND " + points +
        " GROUP BY t.ID_CARD, t.ID_POS, t.ID_SERVICE) x "
        "JOIN CARD c ON c.ID_CARD = x.ID_CARD JOIN POS p ON p.ID_POS = x.ID_POS JOIN SERVICE s ON s.ID_SERVICE = "
        "x.ID_SERVICE "
        "ORDER BY c.NAME, p.FIELD_FOR_FIND, p.ID_POS, s.CODE, s.ID_SERVICE";
    c.SetCursor("DATASET", {sql, binds, SumHints({"ID_SERVICE"})});
}

// GET_CARD_TURN_GOODS_AND_OIL: one row per card with servicings of the listed services,
// ordered by card number. The services are those the window listed as oil products
// (data type "oil") and as goods (data type "good"); the goods transactions count here
// whatever their kind. OIL_… sum the servicings of oil products (OIL_AMOUNT_TRN of them,
// OIL_AMOUNT their quantity), GOOD_… those of goods, ALL_… those of either (a service in
// both lists counts once there). A …_DIS_PERCENT is the discount as a percent of the sum
// without discount, two decimals, 0 without sales.
void GetCardTurnGoodsAndOil(ora::TCallContext& c) {
    const TPeriod period = Period(c);
    auto part = [](const std::string& prefix, const std::string& in, bool amount) {
        const std::string when = "CASE WHEN " + in + " THEN ";
        return "sum(" + when + "1 ELSE 0 END) AS " + prefix + "_AMOUNT_TRN, " +
               (amount ? "round(sum(" + when + "t.AMOUNT ELSE 0 END), 3) AS " + prefix + "_AMOUNT, " : std::string()) +
               "round(sum(" + when + "t.BEFORE_SUMPRICE ELSE 0 END), 2) AS " + prefix +
               "_BEFORE_SUMPRICE, "
               "round(sum(" +
               when + "t.DISCOUNT ELSE 0 END), 2) AS " + prefix + "_DISCOUNT";
    };
    auto columns = [](const std::string& prefix, bool amount) {
        const std::string x = "x." + prefix;
        return x + "_AMOUNT_TRN AS " + prefix + "_AMOUNT_TRN, " +
               (amount ? x + "_AMOUNT AS " + prefix + "_AMOUNT, " : std::string()) + x + "_BEFORE_SUMPRICE AS " +
               prefix + "_BEFORE_SUMPRICE, " + x + "_DISCOUNT AS " + prefix + "_DISCOUNT, " + "CASE WHEN " + x +
               "_BEFORE_SUMPRICE > 0 THEN round(" + x + "_DISCOUNT * 100.0 / " + x +
               "_BEFORE_SUMPRICE, 2) ELSE 0 END AS " + prefix + "_DIS_PERCENT";
    };
    const std::string oil = "o.ID IS NOT NULL", good = "g.ID IS NOT NULL";
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, " + columns("OIL", true) + ", " + columns("GOOD", false) + ", " +
        columns("ALL", false) + " FROM (SELECT t.ID_CARD AS ID_CARD, " + part("OIL", oil, true) + ", " +
        part("GOOD", good, false) + ", " + part("ALL", "1 = 1", false) + CardServicings(ReportCards()) +
        " LEFT JOIN (SELECT DISTINCT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'oil') o ON o.ID = t.ID_SERVICE"
        " LEFT JOIN (SELECT DISTINCT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = 'good') g ON g.ID = t.ID_SERVICE" +
        kInPeriod + " AND (" + oil + " OR " + good +
        ") GROUP BY t.ID_CARD) x "
        "JOIN CARD c ON c.ID_CARD = x.ID_CARD ORDER BY c.NAME";
    std::vector<ora::TColumnHint> hints;
    for (const char* prefix : {"OIL", "GOOD", "ALL"})
        for (const char* what : {"_AMOUNT_TRN", "_AMOUNT", "_BEFORE_SUMPRICE", "_DISCOUNT", "_DIS_PERCENT"})
            hints.push_back({std::string(prefix) + what, ora::TValueHint::Number, 0});
    c.SetCursor("DATASET", {sql, {period.Begin, period.End}, hints});
}

}  // namespace

void RegisterRuvCardTurnover(ora::TOraSession& s, const std::string& schema) {
    const ora::TProcParamDesc type{"PTYPETRN", TOraDataType::String, TParamType::ptInput, ""};
    const ora::TProcParamDesc start{"PDATEOFSTART", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc finish{"PDATEOFEND", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc goods{"P_SEPARATE_IBS_TRN", TOraDataType::Float, TParamType::ptInput, ""};
    const ora::TProcParamDesc dataset{"DATASET", TOraDataType::Cursor, TParamType::ptOutput, ""};
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARD_BALANSE",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                          type,
                          {"PGROUP_OF_CLIENT", TOraDataType::Float, TParamType::ptInput, ""},
                          start,
                          finish},
                         GetCardBalanse});
    const struct {
        const char* Name;
        bool Bonus;
    } services[] = {{"GET_CARD_SERVICE_BALANSE", false}, {"GET_CARD_SERVICE_BONUS_BLNS", true}},
      points[] = {{"GET_CARD_POS_BALANSE", false}, {"GET_CARD_POS_BONUS_BLNS", true}},
      pointServices[] = {{"GET_CARD_POSSERVICE_BALANSE", false}, {"GET_CARD_POSSERVICE_BONUS_BLNS", true}};
    for (const auto& p : services)
        s.RegisterProcedure({schema,
                             std::string("RUV_CARD_PACK.") + p.Name,
                             {type, start, finish, goods, dataset},
                             [bonus = p.Bonus](ora::TCallContext& c) { GetCardServiceBalanse(c, bonus); }});
    for (const auto& p : points)
        s.RegisterProcedure({schema,
                             std::string("RUV_CARD_PACK.") + p.Name,
                             {start, finish, dataset},
                             [bonus = p.Bonus](ora::TCallContext& c) { GetCardPosBalanse(c, bonus); }});
    for (const auto& p : pointServices)
        s.RegisterProcedure({schema,
                             std::string("RUV_CARD_PACK.") + p.Name,
                             {start, finish, dataset},
                             [bonus = p.Bonus](ora::TCallContext& c) { GetCardPosServiceBalanse(c, bonus); }});
    s.RegisterProcedure(
        {schema, "RUV_CARD_PACK.GET_CARD_TURN_GOODS_AND_OIL", {start, finish, dataset}, GetCardTurnGoodsAndOil});
}

}  // namespace server::cardpack
