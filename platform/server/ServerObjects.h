// The processing database's server objects for a session: the object types TDBITEM,
// TARRAY and TARRAYOBJECT; the packages TEMP_SELECT_PACK (the tick store),
// RUV_REPORT_TEMP_PACK (the temporary lists), PARAM_PACK (emitent, currency, parameters),
// MENUPACK (report rights), RUV_CARD_PACK (the card reports), the functions GET_USER and
// REQUEST, and the phrase collection's OC_57XX.LANG_PACK; and the session-private tables
// (tick store, temporary lists) made on every connection, as a session's temporary
// tables are.
#pragma once

#include "ora/OraSession.h"

namespace server {

// Registers everything with the session (connected or not; the private tables are made
// at every connect). The processing schema is read from the database at connect when
// the session names none. Raises ora::EOraError.
void Attach(ora::TOraSession& session);

}  // namespace server
