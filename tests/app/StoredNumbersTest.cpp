// The real game (under the sanitizers in CI) on stores that hold numbers it never writes, or more
// than its table: it plays a level without overflowing, says what it found, and leaves sound
// numbers behind.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One damaged or extreme store and what must come of it. The name becomes part of the directory
// and of the test's name, so it must be unique and made of letters and digits.
struct NumberCase {
    const char* name;
    const char* sql;     ///< run on the store of a returning player on level 3 with 50 coins
    const char* logged;  ///< what the game's log says
    std::function<void(int level, int coins)> expect;  ///< the store after one level played
};

// GoogleTest finds this overload by argument type and prints the case by its name instead of as
// raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

// Each call overwrites the output file, so after several runs it holds the log of the last one
// only.
int Game(const std::string& args, const fs::path& output) {
    const std::string cmd = std::string(SLOWSHOT_BINARY) + " " + args + " >" + output.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite wants the handle closed even when opening failed, so this runs on both paths.
    sqlite3_close(db);
    return ok;
}

int IntKey(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // Returned when the key is missing or its kind is not 'int'. A level still stored as text
    // would therefore show up as -12345 and fail the comparison.
    int value = -12345;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = 'int'", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        // SQLite counts parameters from 1. SQLITE_STATIC means the key is not copied, so it has to
        // stay valid until the statement has been stepped.
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
    }
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

class StoredNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StoredNumbers, TheGamePlaysOnWithSaneNumbersAndSaysWhatItFound) {
    const fs::path dir = fs::temp_directory_path() /
                         ("slowshot-numbers-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir.string() + ".log";
    // A run of a single frame lets the game create its own store, so the SQL below works on the
    // real table.
    ASSERT_EQ(Game("--headless --frames 1 --data-dir " + dir.string(), out), 0);
    const fs::path store = dir / "prefs.sqlite3";
    ASSERT_TRUE(Sql(store,
                    "UPDATE prefs SET value = 3 WHERE key = 'Level';"
                    "INSERT INTO prefs VALUES('Coins', 'int', 50);"));
    // Applied after the common setup, so a case overrides only the value it is about and keeps the
    // other: level 3 or 50 coins.
    ASSERT_TRUE(Sql(store, GetParam().sql));

    // The fixed seed keeps the played level repeatable. This run also replaces the log of the
    // first one, so the text checked below comes from the altered store.
    ASSERT_EQ(Game("--headless --autoplay --levels 1 --seed 4 --data-dir " + dir.string(), out), 0);
    std::ifstream in(out);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(GetParam().logged), std::string::npos) << log.str();
    GetParam().expect(IntKey(store, "Level"), IntKey(store, "Coins"));
    fs::remove_all(dir);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNumbers,
    ::testing::Values(
        NumberCase{"LevelAtIntMax", "UPDATE prefs SET value = 2147483647 WHERE key = 'Level'",
                   "\"Level\" holds 2147483647",
                   [](int level, int) { EXPECT_EQ(level, 1000000); }},  // the highest level, won and kept
        NumberCase{"LevelAtIntMin", "UPDATE prefs SET value = -2147483648 WHERE key = 'Level'",
                   "\"Level\" holds -2147483648", [](int level, int) { EXPECT_EQ(level, 2); }},
        NumberCase{"LevelAsText", "UPDATE prefs SET kind = 'string', value = '7' WHERE key = 'Level'",
                   "\"Level\" holds text", [](int level, int) { EXPECT_EQ(level, 2); }},
        NumberCase{"CoinsNearTheLimit", "UPDATE prefs SET value = 2147483640 WHERE key = 'Coins'",
                   "prefs: opened",  // sound: nothing to report; the win's coins stop at the limit
                   [](int level, int coins) {
                       EXPECT_EQ(level, 4);
                       EXPECT_EQ(coins, INT_MAX);
                   }},
        // A trigger that turns every save into a silent no-op: dropped before play, so the win counts.
        NumberCase{"ATriggerThatIgnoresSaves",
                   "CREATE TRIGGER keep_level BEFORE UPDATE ON prefs BEGIN SELECT RAISE(IGNORE); END",
                   "trigger 'keep_level'",
                   [](int level, int coins) {
                       EXPECT_EQ(level, 4);
                       EXPECT_GT(coins, 50);
                   }}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// A -wal left beside the store by another database (the queue's, here) is set aside on its own:
// the player keeps the level, and the game plays on from it.
TEST(StoredFiles, AWalOfAnotherDatabaseIsSetAsideAloneAndTheLevelKept) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-foreign-wal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir.string() + ".log";
    ASSERT_EQ(Game("--headless --frames 1 --data-dir " + dir.string(), out), 0);
    const fs::path store = dir / "prefs.sqlite3";
    ASSERT_TRUE(Sql(store, "UPDATE prefs SET value = 3 WHERE key = 'Level'"));

    const fs::path other = dir.parent_path() / ("slowshot-foreign-wal-" + std::to_string(::getpid()) + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE events(id INTEGER PRIMARY KEY, body TEXT);"
                           "INSERT INTO events(body) VALUES ('a'), ('b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(other.string() + "-wal", store.string() + "-wal", fs::copy_options::overwrite_existing);
    sqlite3_close(db);

    ASSERT_EQ(Game("--headless --autoplay --levels 1 --seed 4 --data-dir " + dir.string(), out), 0);
    std::ifstream in(out);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("does not belong"), std::string::npos) << log.str();
    EXPECT_EQ(IntKey(store, "Level"), 4);
    int walsAside = 0, storesAside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") == std::string::npos) continue;
        if (name.ends_with("-wal") || name.ends_with("-shm"))
            ++walsAside;
        else
            ++storesAside;
    }
    EXPECT_GE(walsAside, 1);
    EXPECT_EQ(storesAside, 0);
    fs::remove_all(dir);
    fs::remove(out);
    fs::remove(other);
    fs::remove(other.string() + "-wal");
    fs::remove(other.string() + "-shm");
}

}  // namespace
