#pragma once

#include <string>
#include <vector>

namespace server::db {

// Forward migrations of the SQLite back end; entry i brings version i to version i + 1.
const std::vector<std::string>& schemaMigrations();

} // namespace server::db
