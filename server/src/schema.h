#pragma once

#include <string>

namespace zdv::server {

class Connection;

// Brings the database to the newest schema: the tables are made where missing and each later
// change is applied once, in order, as the version table records. Both back ends get the same
// tables and columns, each schema written in its own back end's words (SqliteDialect::schema,
// PostgresDialect::schema). Safe when several servers start on one database at once.
bool migrate(Connection& connection, std::string& error);

// The version the newest schema has.
int schemaVersion();

}  // namespace zdv::server
