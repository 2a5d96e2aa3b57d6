/*
 * Checks that database files are closed to everyone but their owner, and that a write refused
 * because of a lock leaves nothing behind. The first test opens bare files in a temporary folder.
 * The second runs a route in a context with its own connection, while another connection to the
 * same file holds the write lock.
 */
#include "server/Db/Database.hpp"
#include "../Game/RouteFixture.hpp"
#include "server/Game/Routes.hpp"

#include <sys/stat.h>

#include <fstream>

namespace server::test {
namespace {

// Keeps the permission bits and drops the file type. If stat fails, the zeroed struct gives 0,
// which matches none of the expected modes.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST(SqliteFiles, DatabaseAndJournalsAreTheOwnersOnly) {
    auto dir = std::filesystem::temp_directory_path() / ("qm-sqlite-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto fresh = dir / "fresh.db";
    {
        auto db = db::openSqlite({fresh.string()});
        db->connection().exec("CREATE TABLE t(x)");
        db->connection().exec("INSERT INTO t VALUES (1)");
        // The modes are read while the connection is open, because SQLite normally deletes the
        // -wal and -shm files when the last connection closes.
        EXPECT_EQ(modeOf(fresh), 0600u);
        EXPECT_EQ(modeOf(dir / "fresh.db-wal"), 0600u);
        EXPECT_EQ(modeOf(dir / "fresh.db-shm"), 0600u);
    }
    // A database left readable by an older setup is closed up when opened, its data kept.
    const auto old = dir / "old.db";
    {
        auto db = db::openSqlite({old.string()});
        db->connection().exec("CREATE TABLE t(x)");
        db->connection().exec("INSERT INTO t VALUES (7)");
    }
    ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
    auto db = db::openSqlite({old.string()});
    EXPECT_EQ(modeOf(old), 0600u);
    auto st = db->connection().prepare("SELECT x FROM t");
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->getInt(0), 7);
    st.reset();
    db.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(RouteTest, ABusyDatabaseGives503AndChangesNothing) {
    const std::string file = srv.ctx().config.dbFile.string();
    auto impatient = db::openSqlite({file, false, 20});
    ServerContext ctx{srv.ctx().config, srv.ctx().data, *impatient, srv.clock()};
    const game::Route* add = game::findRoute("/map/add_available_items_in_storage");
    ASSERT_NE(add, nullptr);
    const std::string body = json{{"inv", invOf({stackOf("COAL", 5)})}}.dump();
    const uint64_t before = countOf(aliceToken, "COAL");

    auto writer = db::openSqlite({file});
    {
        // The write lock lasts until this block ends, so the same request is refused here and
        // accepted after it.
        db::Transaction hold(writer->connection(), db::Mode::Write);
        EXPECT_EQ(game::dispatch(ctx, *add, "Bearer " + aliceToken, body).reply.status, 503);
    }
    EXPECT_EQ(countOf(aliceToken, "COAL"), before);
    Reply ok = game::dispatch(ctx, *add, "Bearer " + aliceToken, body).reply;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(errorOf(ok), "");
    EXPECT_EQ(countOf(aliceToken, "COAL"), before + 5);
}

} // namespace
} // namespace server::test
