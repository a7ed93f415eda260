// The processing database's schema in the embedded edition: the tables of clients, cards,
// card states, bonus schemes, card groups with their history, emitents and filials,
// service points and terminals, services with prices, servicings and written-off
// bonuses; the parameter table, users, report rights, currency, the phrase collection's
// translation tables (schema OC_57XX); and the views the windows query, each with
// ROWID_QUERY. Column types are written the server's way (NUMBER(p,s), VARCHAR2(n), DATE)
// so the data sets above get the field types they expect. Dates are day numbers from
// 1899-12-30.
#pragma once

#include "ora/Engine.h"

#include <string>

namespace server {

// The schema the console works in when a database does not say otherwise.
inline constexpr const char* kDefaultSchema = "RUV";
// The schema of the phrase collection's translation tables.
inline constexpr const char* kLangSchema = "OC_57XX";

// Makes the tables and views on an empty database, registers the schemas (the processing
// schema under the given name) and fills the fixed rows: card states, currency, the
// parameters, the report rights rule. Raises ora::EOraError.
void CreateSchema(ora::IEngineConnection& db, const std::string& schema);
// The indexes the report procedures and views rely on (made after a bulk load).
void CreateIndexes(ora::IEngineConnection& db);
// The processing schema a database was made for; raises EOraError for a database that
// is not a processing database.
std::string ProcessingSchema(ora::IEngineConnection& db);

}  // namespace server
