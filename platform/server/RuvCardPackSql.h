// What the procedures of RUV_CARD_PACK share: the service points of an ownership kind as
// a condition, the period arguments, and the report's cards and other lists in the
// session's temporary list. Private to the server library.
#pragma once

#include "ora/OraSession.h"

#include <string>

namespace server::cardpack {

// Every service point, as a condition.
inline constexpr const char* kAllPoints = "1 = 1";
// The service points of an ownership kind (PTYPETRN, P_TYPE_EMITENT) as a condition on
// the point's columns (alias p); every point (kAllPoints) for an empty code. An unknown
// code fails, naming it.
std::string PosKindCondition(ora::TCallContext& c, const std::string& code);
// A period argument; an empty one fails naming it.
double PeriodArg(ora::TCallContext& c, const char* name);
// Fails when the period ends before it begins, naming both arguments.
void CheckPeriod(ora::TCallContext& c, double begin, double end, const char* beginName, const char* endName);
// The data type of a temporary list: the value of the parameter `key`, or `fallback`
// when the parameter is missing or empty.
std::string ListDataType(ora::TCallContext& c, const char* key, const char* fallback);

// The report's cards: the card numbers of the temporary list, each once, as a table with
// the column ID.
std::string ReportCards();
// The same with the card subgroup each card was chosen through (GROUP_ID, -1 or null when
// none was).
std::string ReportCardsWithGroup();
// The card's subgroup as the columns ID_GROUP and GROUP_NAME: the subgroup the card was
// chosen through (groupId, a column of the query) when there is one, else the first
// subgroup the card sits in now, else none; the name is the group's and the subgroup's,
// "Такси: Смена 1". card is the alias of the card's row.
std::string CardGroupColumns(const std::string& groupId, const std::string& card);

// The turnover procedures: per card, per service, per service point, oil and goods.
void RegisterRuvCardTurnover(ora::TOraSession& session, const std::string& schema);
// The card register and its neighbours: the cards of a kind, the monthly turnover, the
// group history, the cards not served.
void RegisterRuvCardRegister(ora::TOraSession& session, const std::string& schema);
// The bonus and discount procedures: bonus accounts, discount levels, written-off bonuses.
void RegisterRuvCardBonus(ora::TOraSession& session, const std::string& schema);

}  // namespace server::cardpack
