// RUV_CARD_PACK's procedures of the card register and its neighbours: the chosen cards
// of a kind with their clients, the cards' turnover month by month, the cards' moves
// between subgroups, and the cards not served in a period. The report's cards, the
// listed service points and the period are those of RuvCardPack.cpp.
#include "server/Packages.h"
#include "server/RuvCardPackSql.h"

#include "ora/OraError.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

#include <string>
#include <vector>

namespace server::cardpack {

namespace {

using ora::TOraDataType;
using ora::TParamType;

// The card kinds of the register: the code a caller sends and the condition on the
// card's state (alias st) that picks its cards. A state's REGISTER_CODE names the kind
// it belongs to; a state without one (blocked) is only among the issued cards.
struct TCardKind {
    const char* Code;
    const char* Condition;
};
constexpr TCardKind kCardKinds[] = {
    {"NOTFREE", "coalesce(st.REGISTER_CODE, '') <> 'FREE'"},
    {"IN_WORK", "st.REGISTER_CODE = 'IN_WORK'"},
    {"BLACKLIST", "st.REGISTER_CODE = 'BLACKLIST'"},
    {"LOST", "st.REGISTER_CODE = 'LOST'"},
    {"FREE", "st.REGISTER_CODE = 'FREE'"},
};

// GET_CARDS_LIST (function): the cards of the list the window sent (data type of the
// parameter dtCARD) whose state is of the kind PCARD_TYPE — NOTFREE every issued card
// (all but those not issued), IN_WORK the cards in work, BLACKLIST the black-listed,
// LOST the lost, FREE those not issued — ordered by card number. CARD_STATE is the
// state's name; the client's columns (name, whether it is in work, address, telephone,
// INN, fax) are those of the card's client, empty for a card not issued. An empty or
// unknown kind fails, naming it.
void GetCardsList(ora::TCallContext& c) {
    const std::string code = rtl::UpperCase(rtl::Trim(c.ArgText("PCARD_TYPE")));
    if (code.empty()) c.Raise("no card kind is given (PCARD_TYPE is empty)");
    const TCardKind* kind = nullptr;
    for (const TCardKind& k : kCardKinds)
        if (code == k.Code) kind = &k;
    if (!kind)
        c.Raise("unknown card kind '" + rtl::Trim(c.ArgText("PCARD_TYPE")) +
                "' (expected NOTFREE, IN_WORK, BLACKLIST, LOST or FREE)");
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, st.NAME AS CARD_STATE, cl.NAME AS CLIENT_NAME, cl.IN_WORK AS CLIENT_IN_WORK, "
        "cl.ADDRESS AS ADDRESS, cl.PHONE AS CLIENT_PHONE, cl.VATNUMBER AS VATNUMBER, cl.FAX AS FAX "
        "FROM (SELECT DISTINCT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?1 AND ID IS NOT NULL) sel "
        "JOIN CARD c ON c.NAME = sel.ID JOIN CARD_STATE st ON st.ID_CARD_STATE = c.ID_CARD_STATE "
        "LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE " +
        std::string(kind->Condition) + " ORDER BY c.NAME";
    c.SetCursor("RESULT", {sql, {ListDataType(c, "dtCARD", "CARD")}, {{"CLIENT_IN_WORK", ora::TValueHint::Number, 0}}});
}

// The calendar months a period touches, each with its first moment and the first moment
// of the next, by the month's number (1 to 12).
struct TMonthSpan {
    int Month;
    double From, To;
};

std::vector<TMonthSpan> MonthsOf(double begin, double end) {
    std::vector<TMonthSpan> months;
    int y = rtl::YearOf(rtl::TDateTime(begin)), m = rtl::MonthOf(rtl::TDateTime(begin));
    for (;;) {
        const double from = rtl::EncodeDate(y, m, 1).Value();
        if (from > end) break;
        const int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
        months.push_back({m, from, rtl::EncodeDate(ny, nm, 1).Value()});
        y = ny;
        m = nm;
    }
    return months;
}

// CARD_MONTH_TURNOVER_SERVICES: the turnover of the report's cards month by month over
// the period — one row per card (P_SERVICE = 0) or per card and service (P_SERVICE = 1,
// the services of the temporary list, data type of dtSERVICE), ordered by card number
// and the service's code. The servicings counted are those (goods transactions not
// counted, as in the turnover by services) at the service points of the temporary list
// (data type of dtPOS). AMOUNT_n is the sum paid (with discount) in calendar month n
// (January 1 … December 12), rounded to kopecks; PERCENT_n that month's share of the
// row's sum over the period in percent, two decimals, 0 when the row's sum is 0. OWNER
// is the card's holder, CLIENT_NAME its client; without services SERVICE_ID and SERVICE
// are empty. The twelve columns hold one year: a period over more than twelve calendar
// months fails, naming its ends.
void CardMonthTurnoverServices(ora::TCallContext& c) {
    const double begin = PeriodArg(c, "P_DATE_BEGIN"), end = PeriodArg(c, "P_DATE_END");
    CheckPeriod(c, begin, end, "P_DATE_BEGIN", "P_DATE_END");
    const std::vector<TMonthSpan> months = MonthsOf(begin, end);
    if (months.size() > 12)
        c.Raise("the period " + rtl::FormatDateTime("dd.mm.yyyy", rtl::TDateTime(begin)) + " - " +
                rtl::FormatDateTime("dd.mm.yyyy", rtl::TDateTime(end)) + " spans " + std::to_string(months.size()) +
                " months; the monthly columns hold twelve (P_DATE_BEGIN, P_DATE_END)");
    const bool services = !c.ArgIsNull("P_SERVICE") && c.ArgFloat("P_SERVICE") == 1.0;
    std::vector<rtl::Variant> binds{begin, end, ListDataType(c, "dtPOS", "POS")};
    std::string sums;
    for (int m = 1; m <= 12; ++m) {
        std::string sum = "0";
        for (const TMonthSpan& s : months)
            if (s.Month == m) {
                binds.push_back(s.From);
                binds.push_back(s.To);
                const std::string a = "?" + std::to_string(binds.size() - 1), b = "?" + std::to_string(binds.size());
                sum = "round(sum(CASE WHEN t.DATEOF >= " + a + " AND t.DATEOF < " + b +
                      " THEN t.AFTER_SUMPRICE ELSE 0 END), 2)";
            }
        sums += ", " + sum + " AS AMOUNT_" + std::to_string(m);
    }
    std::string listedServices;
    if (services) {
        binds.push_back(ListDataType(c, "dtSERVICE", "SERVICE"));
        listedServices =
            " AND t.ID_SERVICE IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?" + std::to_string(binds.size()) + ")";
    }
    std::string amounts, percents, total = "(0";
    for (int m = 1; m <= 12; ++m) total += " + x.AMOUNT_" + std::to_string(m);
    total += ")";
    for (int m = 1; m <= 12; ++m) {
        const std::string a = "x.AMOUNT_" + std::to_string(m);
        amounts += ", " + a + " AS AMOUNT_" + std::to_string(m);
        percents += ", CASE WHEN " + total + " <> 0 THEN round(" + a + " * 100.0 / " + total +
                    ", 2) ELSE 0 END AS PERCENT_" + std::to_string(m);
    }
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, c.CARRIER AS OWNER, cl.NAME AS CLIENT_NAME, " +
        std::string(services ? "s.ID_SERVICE AS SERVICE_ID, s.NAME AS SERVICE"
                             : "NULL AS SERVICE_ID, NULL AS SERVICE") +
        amounts + percents + " FROM (SELECT t.ID_CARD AS ID_CARD, " + (services ? "t.ID_SERVICE" : "NULL") +
        " AS ID_SERVICE" + sums + " FROM " + ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN SERVICING t ON t.ID_CARD = c.ID_CARD"
        " WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND t.IS_IBS = 0"
        " AND t.ID_POS IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = ?3)" +
        listedServices + " GROUP BY t.ID_CARD" + (services ? ", t.ID_SERVICE" : "") +
        ") x JOIN CARD c ON c.ID_CARD = x.ID_CARD LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID" +
        (services ? " JOIN SERVICE s ON s.ID_SERVICE = x.ID_SERVICE ORDER BY c.NAME, s.CODE, s.ID_SERVICE"
                  : " ORDER BY c.NAME");
    std::vector<ora::TColumnHint> hints{{"SERVICE_ID", ora::TValueHint::Number, 0},
                                        {"SERVICE", ora::TValueHint::Text, 400}};
    for (int m = 1; m <= 12; ++m) {
        hints.push_back({"AMOUNT_" + std::to_string(m), ora::TValueHint::Number, 0});
        hints.push_back({"PERCENT_" + std::to_string(m), ora::TValueHint::Number, 0});
    }
    c.SetCursor("P_RESULT", {sql, binds, hints});
}

// GET_CARDS_GROUPS_HISTORY: every move of the report's cards between card subgroups,
// whenever it was, ordered by card number and the move's day: GR_NUMBER the card,
// GROUP_ID and GROUP_NAME the subgroup it went to, OLD_GROUP_ID and OLD_GROUP_NAME the
// one it left (empty when it had none), MEMBERSHIP_DATE the day, ID_SUPERGROUP and
// NAME_SUPERGROUP the card group of the subgroup it went to (of the one it left when it
// went to none).
void GetCardsGroupsHistory(ora::TCallContext& c) {
    const std::string sql =
        "SELECT c.NAME AS GR_NUMBER, g.ID_SUPERGROUP AS ID_SUPERGROUP, g.NAME AS NAME_SUPERGROUP, h.GROUP_ID AS "
        "GROUP_ID, "
        "h.OLD_GROUP_ID AS OLD_GROUP_ID, h.DATEOF AS MEMBERSHIP_DATE, sg.NAME AS GROUP_NAME, osg.NAME AS "
        "OLD_GROUP_NAME FROM " +
        ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN CARD_GROUP_HISTORY h ON h.ID_CARD = c.ID_CARD "
        "LEFT JOIN CARD_SUBGROUP sg ON sg.ID_SUBGROUP = h.GROUP_ID "
        "LEFT JOIN CARD_SUBGROUP osg ON osg.ID_SUBGROUP = h.OLD_GROUP_ID "
        "LEFT JOIN CARD_SUPERGROUP g ON g.ID_SUPERGROUP = coalesce(sg.ID_SUPERGROUP, osg.ID_SUPERGROUP) "
        "ORDER BY c.NAME, h.DATEOF, h.ID";
    c.SetCursor("P_CURSOR", {sql,
                             {},
                             {{"ID_SUPERGROUP", ora::TValueHint::Number, 0},
                              {"GROUP_ID", ora::TValueHint::Number, 0},
                              {"OLD_GROUP_ID", ora::TValueHint::Number, 0}}});
}

// GET_NOT_SERVED_CARDS: the report's cards without a single servicing (of any kind, at
// any service point) in the period, ordered by card number: OWNER the card's holder,
// CARD_STATE its state's name, EXPIRY_DATE the last day it is valid, CURRENT_BONUS its
// bonuses, BONUS_REMAINED what it may still earn, FAX its client's fax.
void GetNotServedCards(ora::TCallContext& c) {
    const double begin = PeriodArg(c, "P_DATE_OF_START"), end = PeriodArg(c, "P_DATE_OF_END");
    CheckPeriod(c, begin, end, "P_DATE_OF_START", "P_DATE_OF_END");
    const std::string sql =
        "SELECT c.NAME AS GRAPH_NUM, c.CARRIER AS OWNER, st.NAME AS CARD_STATE, c.EXPIRY_DATE AS EXPIRY_DATE, "
        "c.CURRENT_BONUS AS CURRENT_BONUS, c.BONUS_REMAINED AS BONUS_REMAINED, cl.FAX AS FAX FROM " +
        ReportCards() +
        " sel JOIN CARD c ON c.NAME = sel.ID JOIN CARD_STATE st ON st.ID_CARD_STATE = c.ID_CARD_STATE "
        "LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID "
        "WHERE NOT EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.DATEOF >= ?1 AND t.DATEOF <= "
        "?2) "
        "ORDER BY c.NAME";
    c.SetCursor("DATASET", {sql, {begin, end}, {}});
}

}  // namespace

void RegisterRuvCardRegister(ora::TOraSession& s, const std::string& schema) {
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARDS_LIST",
                         {{"RESULT", TOraDataType::Cursor, TParamType::ptResult, ""},
                          {"PCARD_TYPE", TOraDataType::String, TParamType::ptInput, ""}},
                         GetCardsList});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.CARD_MONTH_TURNOVER_SERVICES",
                         {{"P_DATE_BEGIN", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_DATE_END", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_SERVICE", TOraDataType::Float, TParamType::ptInput, ""},
                          {"P_RESULT", TOraDataType::Cursor, TParamType::ptOutput, ""}},
                         CardMonthTurnoverServices});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_CARDS_GROUPS_HISTORY",
                         {{"P_CURSOR", TOraDataType::Cursor, TParamType::ptOutput, ""}},
                         GetCardsGroupsHistory});
    s.RegisterProcedure({schema,
                         "RUV_CARD_PACK.GET_NOT_SERVED_CARDS",
                         {{"P_DATE_OF_START", TOraDataType::Date, TParamType::ptInput, ""},
                          {"P_DATE_OF_END", TOraDataType::Date, TParamType::ptInput, ""},
                          {"DATASET", TOraDataType::Cursor, TParamType::ptOutput, ""}},
                         GetNotServedCards});
}

}  // namespace server::cardpack
