// RUV_CARD_PACK's bonus and discount procedures: the bonus accounts of the report's
// cards as they stand, their servicings summed per discount level, their servicings one
// by one with the client, and the bonuses written off them. The cards and the period are
// those of RuvCardPack.cpp.
//
// Goods transactions (SERVICING.IS_IBS = 1) are not counted by the discount procedures,
// as the turnover per card does not count them: a card's discount level shows on its
// servicings proper, and the discount report agrees with the servicings report over the
// same cards and period.
//
// A discount level is the servicing's DISCOUNT_PERCENT rounded to PROUND decimals (0 to
// 5), half away from zero.
#include "server/Packages.h"
#include "server/RuvCardPackSql.h"

#include "ora/OraError.h"

#include <cmath>
#include <string>
#include <vector>

namespace server::cardpack {

namespace {

using ora::TOraDataType;
using ora::TParamType;

struct TBonusPeriod {
    double Begin, End;
};

TBonusPeriod BonusPeriod(ora::TCallContext& c, const char* begin, const char* end) {
    const TBonusPeriod p{PeriodArg(c, begin), PeriodArg(c, end)};
    CheckPeriod(c, p.Begin, p.End, begin, end);
    return p;
}

// PROUND: the decimals a discount level keeps.
int RoundDigits(ora::TCallContext& c) {
    if (c.ArgIsNull("PROUND")) c.Raise("the rounding of the discount is not given (PROUND is empty)");
    const double digits = c.ArgFloat("PROUND");
    if (digits != std::floor(digits) || digits < 0 || digits > 5)
        c.Raise("PROUND " + c.ArgText("PROUND") + " is not a number of decimals from 0 to 5");
    return static_cast<int>(digits);
}

std::vector<ora::TColumnHint> NumberHints(std::initializer_list<const char*> names) {
    std::vector<ora::TColumnHint> hints;
    for (const char* n : names) hints.push_back({n, ora::TValueHint::Number, 0});
    return hints;
}

// GET_CARDS_BONUS: one row per card of the report's cards with its bonus account as it
// stands (no period): GRAPH_NUM, its scheme RUV_TYPE and RUV_TYPE_NAME, MAX_BONUS the
// most it may hold, CURRENT_BONUS its balance, OLD_BONUS the balance at the start of the
// month, BONUS_REMAINED what it may still earn, DISCONT_PERCENT its discount level.
// P_ORDER_BY "GRAPH_NUM" (or empty) orders by card number, "RUV_TYPE" by scheme and then
// card number; any other order fails naming it.
void GetCardsBonus(ora::TCallContext& c) {
    const std::string order = c.ArgText("P_ORDER_BY");
    std::string by;
    if (order.empty() || order == "GRAPH_NUM")
        by = "c.NAME";
    else if (order == "RUV_TYPE")
        by = "c.RUV_TYPE, c.NAME";
    else
        c.Raise("unknown order of the cards '" + order + "' (expected GRAPH_NUM or RUV_TYPE)");
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, c.RUV_TYPE AS RUV_TYPE, b.NAME AS RUV_TYPE_NAME, c.MAX_BONUS AS MAX_BONUS, "
        "c.CURRENT_BONUS AS CURRENT_BONUS, c.OLD_BONUS AS OLD_BONUS, c.DISCONT_PERCENT AS DISCONT_PERCENT, "
        "c.BONUS_REMAINED AS BONUS_REMAINED FROM " +
        ReportCards() + " sel JOIN CARD c ON c.NAME = sel.ID JOIN BONUS_SCHEME b ON b.RUV_TYPE = c.RUV_TYPE ORDER BY " +
        by;
    c.SetCursor("DATASET", {sql, {}, {}});
}

// GET_CARD_DISCOUNT_BALANSE: the servicings of the report's cards in the period, of the
// services of the temporary service list (data type of the parameter dtSERVICE; the
// window sends every service when none is chosen), whose DISCOUNT_PERCENT lies in
// [P_DIS_PER_FROM, P_DIS_PER_TO] (an empty bound is open), summed per card and discount
// level, and with IS_DETAILSERVICE = 1 per card, service and level; ordered by card
// number, service and level. SERVICE_ID and SERVICE_NAME are the service's number and
// name with the detail, null without. TRN_COUNT servicings, AMOUNT their quantities,
// BEFORE_SUMPRICE, DISCOUNT and AFTER_SUMPRICE their sums.
void GetCardDiscountBalanse(ora::TCallContext& c) {
    const TBonusPeriod period = BonusPeriod(c, "PDATEOFSTART", "PDATEOFEND");
    const int digits = RoundDigits(c);
    if (!c.ArgIsNull("P_DIS_PER_FROM") && !c.ArgIsNull("P_DIS_PER_TO") &&
        c.ArgFloat("P_DIS_PER_TO") < c.ArgFloat("P_DIS_PER_FROM"))
        c.Raise("the discount range ends before it begins (P_DIS_PER_TO < P_DIS_PER_FROM)");
    const bool detail = !c.ArgIsNull("IS_DETAILSERVICE") && c.ArgFloat("IS_DETAILSERVICE") == 1.0;
    std::vector<rtl::Variant> binds{period.Begin, period.End, c.Arg("P_DIS_PER_FROM"), c.Arg("P_DIS_PER_TO"),
                                    ListDataType(c, "dtSERVICE", "SERVICE")};
    const std::string level = "round(t.DISCOUNT_PERCENT, " + std::to_string(digits) + ")";
    const std::string groups = detail ? "t.ID_CARD, t.ID_SERVICE, " + level : "t.ID_CARD, " + level;
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, s.ID_SERVICE AS SERVICE_ID, s.NAME AS SERVICE_NAME, "
        "x.DISCOUNT_LEVEL AS DISCOUNT_PERCENT, x.TRN_COUNT AS TRN_COUNT, x.AMOUNT AS AMOUNT, "
        "x.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, x.DISCOUNT AS DISCOUNT, x.AFTER_SUMPRICE AS AFTER_SUMPRICE "
        "FROM (SELECT t.ID_CARD AS ID_CARD, " +
        std::string(detail ? "t.ID_SERVICE" : "NULL") + " AS ID_SERVICE, " + level +
        " AS DISCOUNT_LEVEL, count(*) AS TRN_COUNT, round(sum(t.AMOUNT), 3) AS AMOUNT, "
        "round(sum(t.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, round(sum(t.DISCOUNT), 2) AS DISCOUNT, "
        "round(sum(t.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE FROM " +
        ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN SERVICING t ON t.ID_CARD = c.ID_CARD "
        "WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND t.IS_IBS = 0 "
        "AND (?3 IS NULL OR t.DISCOUNT_PERCENT >= ?3) AND (?4 IS NULL OR t.DISCOUNT_PERCENT <= ?4) "
        "AND t.ID_SERVICE IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?5) GROUP BY " +
        groups +
        ") x JOIN CARD c ON c.ID_CARD = x.ID_CARD LEFT JOIN SERVICE s ON s.ID_SERVICE = x.ID_SERVICE "
        "ORDER BY c.NAME, s.CODE, x.ID_SERVICE, x.DISCOUNT_LEVEL";
    c.SetCursor("DATASET", {sql, binds,
                            NumberHints({"SERVICE_ID", "DISCOUNT_PERCENT", "TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE",
                                         "DISCOUNT", "AFTER_SUMPRICE"})});
}

// GET_CARD_DISCOUNT_BALANSE_1: the servicings of the report's cards in the period, one
// row each, ordered by card number, the client the servicing was made for, and time:
// the client's CLIENT_ID, CLIENT_NAME, CLIENT_FIELD_FOR_FIND, PHONE and ADDRESS, then
// DATEOF, AMOUNT, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT, and DISCOUNT_PERCENT the
// servicing's discount level. The report keeps the rows where the level changes.
void GetCardDiscountBalanse1(ora::TCallContext& c) {
    const TBonusPeriod period = BonusPeriod(c, "PDATEOFSTART", "PDATEOFEND");
    const int digits = RoundDigits(c);
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, t.CLIENT_ID AS CLIENT_ID, cl.NAME AS CLIENT_NAME, "
        "cl.FIELD_FOR_FIND AS CLIENT_FIELD_FOR_FIND, cl.PHONE AS PHONE, cl.ADDRESS AS ADDRESS, t.DATEOF AS DATEOF, "
        "t.AMOUNT AS AMOUNT, t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, t.AFTER_SUMPRICE AS AFTER_SUMPRICE, "
        "t.DISCOUNT AS DISCOUNT, round(t.DISCOUNT_PERCENT, " +
        std::to_string(digits) + ") AS DISCOUNT_PERCENT FROM " + ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN SERVICING t ON t.ID_CARD = c.ID_CARD "
        "LEFT JOIN CLIENT cl ON cl.ID = t.CLIENT_ID "
        "WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND t.IS_IBS = 0 "
        "ORDER BY c.NAME, t.CLIENT_ID, t.DATEOF, t.ID_TRN";
    c.SetCursor("DATASET", {sql, {period.Begin, period.End}, NumberHints({"DISCOUNT_PERCENT"})});
}

// WRITTEN_OF_BONUS: the bonuses written off the report's cards in the period, one row
// each, ordered by card number and time: GRAPH_NUM, before_bonus the balance before,
// added_bonus the amount written off (positive), current_bonus the balance after,
// pos_name the service point, bonus_for_prmes the balance at the start of the month,
// date_of, discont_type the kind of write-off.
void WrittenOfBonus(ora::TCallContext& c) {
    const TBonusPeriod period = BonusPeriod(c, "P_BEGINNING", "P_ENDING");
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, w.BEFORE_BONUS AS before_bonus, w.ADDED_BONUS AS added_bonus, "
        "w.CURRENT_BONUS AS current_bonus, p.FULLNAME AS pos_name, w.BONUS_FOR_PRMES AS bonus_for_prmes, "
        "w.DATE_OF AS date_of, w.DISCONT_TYPE AS discont_type FROM " +
        ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN WRITTEN_BONUS w ON w.ID_CARD = c.ID_CARD "
        "JOIN POS p ON p.ID_POS = w.ID_POS WHERE w.DATE_OF >= ?1 AND w.DATE_OF <= ?2 ORDER BY c.NAME, w.DATE_OF, w.ID";
    c.SetCursor("RESULT", {sql, {period.Begin, period.End}, {}});
}

}  // namespace

void RegisterRuvCardBonus(ora::TOraSession& s, const std::string& schema) {
    const ora::TProcParamDesc start{"PDATEOFSTART", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc finish{"PDATEOFEND", TOraDataType::Date, TParamType::ptInput, ""};
    const ora::TProcParamDesc round{"PROUND", TOraDataType::Float, TParamType::ptInput, ""};
    const ora::TProcParamDesc dataset{"DATASET", TOraDataType::Cursor, TParamType::ptOutput, ""};
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARDS_BONUS",
                         {{"P_ORDER_BY", TOraDataType::String, TParamType::ptInput, ""}, dataset},
                         GetCardsBonus});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARD_DISCOUNT_BALANSE",
                         {{"IS_DETAILSERVICE", TOraDataType::Float, TParamType::ptInput, ""},
                          start,
                          finish,
                          round,
                          {"P_DIS_PER_FROM", TOraDataType::Float, TParamType::ptInput, ""},
                          {"P_DIS_PER_TO", TOraDataType::Float, TParamType::ptInput, ""},
                          dataset},
                         GetCardDiscountBalanse});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARD_DISCOUNT_BALANSE_1",
                         {start, finish, round, dataset},
                         GetCardDiscountBalanse1});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.WRITTEN_OF_BONUS",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                          {"P_BEGINNING", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_ENDING", TOraDataType::Date, TParamType::ptInput, ""}},
                         WrittenOfBonus});
}

}  // namespace server::cardpack
