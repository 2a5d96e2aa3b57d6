#pragma once

#include "server/Game/Context.hpp"

#include <filesystem>
#include <memory>

namespace server {

// A configured server: data files, database with its world, clock and shared context.
struct Instance {
    std::unique_ptr<db::Database> db;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<ServerContext> ctx;
};

// The folder of the hand-written data files.
std::filesystem::path dataFilesDir();

// Loads the data files, opens the database and creates the world when it has none.
// Throws with a message naming the file and the entry.
std::unique_ptr<Instance> openInstance(const Config& config, std::unique_ptr<Clock> clock,
                                       const std::filesystem::path& dataDir = dataFilesDir());

// The command line: init, serve, user add|passwd|ban|unban, demo.
int runCli(int argc, char** argv);

} // namespace server
