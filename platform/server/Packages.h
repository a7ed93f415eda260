// The server packages of the processing database, each registered on its own (used by
// Attach).
#pragma once

#include "ora/OraSession.h"

#include <string>

namespace server {

// Tick store: constants, INS_/DEL_ORDER_LINES_REPORT, RCHECK_ALL, GET_RCHECK_QUERYLIST.
void RegisterTempSelectPack(ora::TOraSession& session, const std::string& schema);
// Temporary lists: the GET_SELECT_… senders, CLEAR_OF_DATATYPE, INS_X$ARRAY and
// INS_X$ARRAY_LIST (a list of card numbers in one call).
void RegisterReportTempPack(ora::TOraSession& session, const std::string& schema);
// PARAM_PACK (INF_EMITENT, GET_MAIN_MES, GET_PARAM), PC_PARAM_PACK.GET_MAIN_MES, GET_USER,
// REQUEST and MENUPACK.GET_ACTIVE_RIGHTS_REP.
void RegisterParamPack(ora::TOraSession& session, const std::string& schema);
// RUV_CARD_PACK: the servicings of the report's cards (GET_CARD_TRN, GET_CARD_TRN_1) and
// the written-off bonuses (WRITTEN_BONUS_TRN).
void RegisterRuvCardPack(ora::TOraSession& session, const std::string& schema);
// OC_57XX.LANG_PACK.SAVE_RUSSIAN_PHRASE.
void RegisterLangPack(ora::TOraSession& session);

// The session-private tables' names.
inline constexpr const char* kTickStore = "X$ORDER_LINES_REPORT";
inline constexpr const char* kTempList = "X$ARRAY";
// The data type of the temporary list of the cards a report covers.
inline constexpr const char* kReportCardsType = "card_sel";

}  // namespace server
