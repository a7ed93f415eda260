// The Oracle built-ins of translated statements on the server edition: functions made
// in the session's temporary schema at every connect (pg_temp.ora_…), so they need no
// rights on the database, never differ from this program's version, and go with the
// session. They keep the rules the embedded edition's functions keep (OraDialect.h):
// dates are day numbers from 1899-12-30, '' is NULL, numbers are written without
// trailing zeros.
#pragma once

#include "ora/Engine.h"

namespace ora {

// Makes the functions on the connection and tells it this machine's offset from UTC for
// SYSDATE. Raises EOraError.
void InstallPgDialect(IEngineConnection& connection);

}  // namespace ora
