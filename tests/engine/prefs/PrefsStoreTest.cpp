/*
 * Runs PrefsStore against real SQLite files in a temporary directory: typed values, damaged or
 * foreign files, locks held by other connections, and a file deleted while in use. Cases usually
 * write through one store, let it close at the end of its scope, and open another on the same
 * directory, so the values checked have been through the disk. RawSql, OtherWriter and RowsOnDisk
 * go to SQLite directly and play the part of another program, while LogCapture and Trace listeners
 * record what the store reports. The parameterised suite plants a bad file per case and puts each
 * through one shared check that it is set aside, kept and replaced.
 */
#include "engine/prefs/PrefsStore.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PrefsBatch.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A missing file reads as "", the same as an
// empty one, so a caller that must tell them apart asks fs::exists first.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The stream flushes and closes on return, so SQLite can open the file
// straight afterwards.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs raw SQL on a database file, as another tool (or a hand edit) would.
void RawSql(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Copied before sqlite3_free releases the text. On success err stays null, and a std::string
    // must not be built from null.
    const std::string message = err != nullptr ? err : "";
    sqlite3_free(err);
    // Closed before the result is asserted, so that failing SQL does not leave a connection open
    // on the file the store is about to use.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A fresh data directory per test, removed afterwards.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X's in place, so it needs the string's own
        // buffer, and pattern is the directory's path afterwards.
        std::string pattern = (fs::temp_directory_path() / "slowshot-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // With an error_code, remove_all does not throw, so a failed cleanup cannot turn a passing
        // test into a failing one.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path File() const { return m_dir / PrefsStore::kFileName; }

    // Matches the marker anywhere in the name, so a -wal or -shm that was set aside counts as well
    // as the database. The order is whatever the directory gives.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                out.push_back(entry.path());
        }
        return out;
    }

    fs::path m_dir;
};

TEST_F(PrefsStoreTest, ValuesOfEachKindSurviveCloseAndReopen) {
    // Used as both key and value: the quote would end a literal early if the store pasted values
    // into its SQL instead of binding them.
    const std::string nasty = "it's'); DROP TABLE prefs; --";
    // The length is given because the plain constructor would stop at the NUL and make this "a".
    const std::string withNul("a\0b", 3);
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        EXPECT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.SetInt("Level", 12));
        EXPECT_TRUE(store.SetInt("Min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(store.SetInt("Max", std::numeric_limits<std::int32_t>::max()));
        EXPECT_TRUE(store.SetFloat("AudioVolume", 0.1f));
        EXPECT_TRUE(store.SetFloat("Neg", -3.75e-20f));
        EXPECT_TRUE(store.SetFloat("Inf", std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(store.SetString("Ids", R"({"routes":[1,2,3],"name":"Ünïcödé"})"));
        EXPECT_TRUE(store.SetString("Empty", ""));
        EXPECT_TRUE(store.SetString(nasty, nasty));
        EXPECT_TRUE(store.SetString(withNul, withNul));
        EXPECT_EQ(store.GetInt("Level"), 12);  // read back before reopening as well
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Level"), 12);
    EXPECT_EQ(store.GetInt("Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetInt("Max"), std::numeric_limits<std::int32_t>::max());
    // Exact comparison is right: a float widened to SQLite's double and narrowed again is the same
    // float, so 0.1f must come back as 0.1f and not merely close to it.
    EXPECT_EQ(store.GetFloat("AudioVolume"), 0.1f);
    EXPECT_EQ(store.GetFloat("Neg"), -3.75e-20f);
    EXPECT_EQ(store.GetFloat("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetString("Ids"), R"({"routes":[1,2,3],"name":"Ünïcödé"})");
    EXPECT_TRUE(store.HasKey("Empty"));
    // A stored empty string is a value, not a missing key, so the fallback must not appear.
    EXPECT_EQ(store.GetString("Empty", "fallback"), "");
    EXPECT_EQ(store.GetString(nasty), nasty);
    EXPECT_EQ(store.GetString(withNul), withNul);
    // A key cut at its NUL byte would have been stored as "a".
    EXPECT_FALSE(store.HasKey("a"));
}

TEST_F(PrefsStoreTest, MissingKeysAndOtherKindsReadTheDefault) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    store.SetInt("AnInt", 7);
    store.SetFloat("AFloat", 2.5f);
    store.SetString("AString", "7");

    // Missing: the game's read defaults and the caller's own.
    EXPECT_FALSE(store.HasKey("Coins"));
    EXPECT_EQ(store.GetInt("Coins"), 0);
    EXPECT_EQ(store.GetFloat("Coins"), 0.0f);
    EXPECT_EQ(store.GetString("Coins"), "");
    EXPECT_EQ(store.GetInt("Coins", 5), 5);
    EXPECT_EQ(store.GetFloat("Coins", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("Coins", "none"), "none");

    // Another kind: the default, never a conversion ("7" is not 7, 2.5 is not 2).
    EXPECT_EQ(store.GetInt("AString"), 0);
    EXPECT_EQ(store.GetInt("AFloat", -1), -1);
    EXPECT_EQ(store.GetFloat("AnInt"), 0.0f);
    EXPECT_EQ(store.GetFloat("AString", 9.0f), 9.0f);
    EXPECT_EQ(store.GetString("AnInt"), "");
    EXPECT_EQ(store.GetString("AFloat", "d"), "d");
}

TEST_F(PrefsStoreTest, OverwriteWithAnotherKindReplacesTheKind) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Key", 3);
        store.SetString("Key", "three");
        // A key has one kind at a time: writing the string removes the int, so an int read gets
        // the caller's -1 and not the old 3.
        EXPECT_EQ(store.GetInt("Key", -1), -1);
        EXPECT_EQ(store.GetString("Key"), "three");
        store.SetFloat("Other", 1.0f);
        store.SetInt("Other", 4);
    }
    // The same checks on a reopened store: the values in memory could be right while the row on
    // disk still carried the old kind.
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetString("Key"), "three");
    EXPECT_EQ(store.GetInt("Key", -1), -1);
    EXPECT_EQ(store.GetInt("Other"), 4);
    EXPECT_EQ(store.GetFloat("Other", -1.0f), -1.0f);
}

TEST_F(PrefsStoreTest, NaNIsRefusedAndThePreviousValueKept) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    store.SetFloat("AudioVolume", 1.0f);
    LogCapture log;
    // SQLite turns a bound NaN into NULL, so it could not be read back as a float. Infinity has no
    // such trouble and is stored like other values.
    EXPECT_FALSE(store.SetFloat("AudioVolume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(log.Contains("AudioVolume")) << log.Text();
    EXPECT_EQ(store.GetFloat("AudioVolume"), 1.0f);
}

TEST_F(PrefsStoreTest, EveryWriteEmitsATraceLine) {
    std::vector<nlohmann::ordered_json> lines;
    const int id = Trace::AddListener([&](const nlohmann::ordered_json& line) {
        // Other line types pass through the same listener, such as the "prefs_commit" lines used
        // further down, and would upset the count of three.
        if (line["type"] == "prefs") lines.push_back(line);
    });
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    store.SetInt("Level", 2);
    store.SetFloat("AudioVolume", 0.5f);
    store.SetString("Ids", "[]");
    // The listener holds a reference to the local vector, so it has to go before the test returns.
    Trace::RemoveListener(id);

    // ASSERT rather than EXPECT, since the lines below index up to lines[2].
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["key"], "Level");
    EXPECT_EQ(lines[0]["kind"], "int");
    EXPECT_EQ(lines[0]["value"], 2);
    EXPECT_EQ(lines[1]["kind"], "float");
    EXPECT_EQ(lines[1]["value"], 0.5);
    EXPECT_EQ(lines[2]["kind"], "string");
    EXPECT_EQ(lines[2]["value"], "[]");
}

TEST_F(PrefsStoreTest, AWriteJustBeforeAKillIsKept) {
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The child: open, write, die without closing anything.
        PrefsStore store;
        // The child reports through exit codes: a gtest failure recorded in its copy of the memory
        // would never reach the parent. _exit also skips the exit handlers inherited from the test
        // program.
        if (!store.Open(m_dir)) _exit(3);
        store.SetInt("Level", 41);
        store.SetString("Ids", "layout");
        // SIGKILL cannot be caught, so no destructor or Close runs. The two values survive only if
        // each Set had already handed its data to the system before returning.
        raise(SIGKILL);
        _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exit code 3 here means that the child could not open the store, so the kill was never tried.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Level"), 41);
    EXPECT_EQ(store.GetString("Ids"), "layout");
    // Whatever the killed process left beside the database is to be recovered on opening, not
    // taken for damage.
    EXPECT_TRUE(AsideFiles().empty());
}

// A way to plant a bad store: make receives the path of the store file and runs before any store
// under test opens it. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadFileCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

// gtest finds this through the argument's namespace and prints the name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsStoreBadFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(PrefsStoreBadFileTest, IsMovedAsideKeptAndReplacedByAFreshStore) {
    GetParam().make(File());
    // Recorded before Open, which moves the files. Not each case plants both:
    // "WalWithoutItsDatabase" has no main file, so the checks below cover only what was there.
    const bool hadMain = fs::exists(File());
    const std::string original = hadMain ? ReadAll(File()) : "";
    const fs::path wal = File().string() + "-wal";
    const bool hadWal = fs::exists(wal);
    const std::string originalWal = hadWal ? ReadAll(wal) : "";

    LogCapture log;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir)) << log.Text();
        EXPECT_FALSE(store.HasKey("Level"));
        EXPECT_TRUE(store.SetInt("Level", 5));
    }

    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_FALSE(aside.empty()) << log.Text();
    fs::path mainAside, walAside;
    // Sorts what was set aside by suffix. A -shm is passed over because it is only an index SQLite
    // can rebuild from the -wal, so its bytes are not worth comparing.
    for (const fs::path& p : aside) {
        const std::string name = p.string();
        if (name.ends_with("-wal")) {
            walAside = p;
        } else if (!name.ends_with("-shm")) {
            mainAside = p;
        }
    }
    if (hadMain) {
        ASSERT_FALSE(mainAside.empty());
        // Compared inside EXPECT_TRUE so that a mismatch prints the message and not kilobytes of
        // binary.
        EXPECT_TRUE(ReadAll(mainAside) == original) << "the file set aside differs from the one found";
        EXPECT_TRUE(log.Contains(mainAside.string())) << log.Text();
    }
    if (hadWal) {
        ASSERT_FALSE(walAside.empty()) << "the -wal stayed behind";
        EXPECT_EQ(ReadAll(walAside), originalWal);
    }
    EXPECT_TRUE(log.Contains(File().string())) << log.Text();

    // The fresh store is a real one: the value survives a reopen and nothing else is moved.
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Level"), 5);
    EXPECT_EQ(AsideFiles().size(), aside.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsStoreBadFileTest,
    ::testing::Values(
        BadFileCase{"GarbageBytes",
                    [](const fs::path& f) {
                        std::string junk;
                        // A repeatable pattern of two 4096-byte blocks: i = 0 gives 7, i = 1 gives
                        // 138, i = 2 gives 269 & 0xff = 13. A SQLite file starts with 'S' (83), so
                        // the first byte already rules this one out.
                        for (int i = 0; i < 8192; ++i)
                            junk.push_back(static_cast<char>((i * 131 + 7) & 0xff));
                        std::ofstream(f, std::ios::binary) << junk;
                    }},
        BadFileCase{"GarbageWithWal",
                    [](const fs::path& f) {
                        // Shorter than SQLite's 100-byte header, so there is not even a full
                        // header to look at.
                        std::ofstream(f, std::ios::binary)
                            << "this is not a database at all, not even close....";
                        std::ofstream(f.string() + "-wal", std::ios::binary) << "junk wal";
                    }},
        BadFileCase{
            "WalWithoutItsDatabase",
            [](const fs::path& f) { std::ofstream(f.string() + "-wal", std::ios::binary) << "frames"; }},
        BadFileCase{"EmptyFileWithWal",
                    [](const fs::path& f) {
                        // Creates a file of zero bytes. SQLite takes such a file for a new, empty
                        // database, so the stray -wal is what makes this case bad.
                        std::ofstream(f, std::ios::binary).flush();
                        std::ofstream(f.string() + "-wal", std::ios::binary) << "frames";
                    }},
        BadFileCase{
            "OtherDatabase",
            [](const fs::path& f) {
                // A sound SQLite database, only without the prefs table: it has to be set aside
                // whole, not adopted and added to.
                RawSql(f,
                       "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
            }},
        BadFileCase{
            "PrefsTableOfAnotherLayout",
            [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);"); }},
        BadFileCase{"DamagedPages",
                    [](const fs::path& f) {
                        {
                            // Starts from a real store so that its first page is genuine. 400
                            // values of 200 characters make at least 80,000 bytes, and the inner
                            // scope closes the store before the file is read.
                            PrefsStore store;
                            ASSERT_TRUE(store.Open(f.parent_path()));
                            for (int i = 0; i < 400; ++i)
                                store.SetString("key" + std::to_string(i), std::string(200, 'x'));
                        }
                        // Keep the header intact, scribble over the b-tree pages behind it.
                        std::string bytes = ReadAll(f);
                        // Also guards the loop bound below: with fewer than 4096 bytes the
                        // unsigned subtraction would wrap to a huge number.
                        ASSERT_GT(bytes.size(), 3 * 4096u);
                        // Spares the first and last 4096 bytes. Where i is a multiple of 4096 the
                        // byte written is 0, as 4096 * 7 = 28672 = 112 * 256, and with 4096-byte
                        // pages that is the page's type byte, for which 0 is not a valid b-tree
                        // type.
                        for (std::size_t i = 4096; i < bytes.size() - 4096; ++i)
                            bytes[i] = static_cast<char>(i * 7);
                        WriteAll(f, bytes);
                    }}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, BadStoredValuesReadTheDefaultWithALogLine) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Good", 1);
    }
    // Written with raw SQL because the typed setters cannot produce such rows: each names a valid
    // kind but holds a value that does not fit it. 5000000000, for one, is above the int32 maximum
    // of 2147483647.
    RawSql(File(),
           "INSERT INTO prefs VALUES('TextAsInt', 'int', 'abc');"
           "INSERT INTO prefs VALUES('HugeInt', 'int', 5000000000);"
           "INSERT INTO prefs VALUES('TextAsFloat', 'float', 'x');"
           "INSERT INTO prefs VALUES('BlobAsString', 'string', x'00ff');");
    // Captures from before Open, so the check below holds whether a bad value is reported on
    // loading or on reading.
    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Good"), 1);
    EXPECT_EQ(store.GetInt("TextAsInt", 9), 9);
    EXPECT_EQ(store.GetInt("HugeInt", 9), 9);
    EXPECT_EQ(store.GetFloat("TextAsFloat", 9.0f), 9.0f);
    EXPECT_EQ(store.GetString("BlobAsString", "d"), "d");
    for (const char* key : {"TextAsInt", "HugeInt", "TextAsFloat", "BlobAsString"}) {
        EXPECT_TRUE(log.Contains(key)) << key << "\n" << log.Text();
    }
    EXPECT_TRUE(AsideFiles().empty());  // bad values are not a bad file
    // The game can write the key again.
    EXPECT_TRUE(store.SetInt("TextAsInt", 2));
    EXPECT_EQ(store.GetInt("TextAsInt"), 2);
}

TEST_F(PrefsStoreTest, ATableDeclaredOtherwiseIsMadeAgainKeepingItsRowsAndSaysSo) {
    // The game's columns, but a constraint (as a damaged byte in the schema reads) that refuses
    // every int: each save of the level would fail.
    RawSql(File(),
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
           "('inu','float','string')), "
           "value NOT NULL);"
           "INSERT INTO prefs VALUES('Ids', 'string', '{}'), ('AudioVolume', 'float', 1.0);"
           "CREATE INDEX by_kind ON prefs(kind);");
    LogCapture log;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir)) << log.Text();
        EXPECT_TRUE(log.Contains("declared its table otherwise")) << log.Text();
        // Both planted rows have kinds the odd constraint accepts, so the count shows that making
        // the table again lost neither.
        EXPECT_TRUE(log.Contains("keeping 2 of 2 rows")) << log.Text();
        EXPECT_EQ(store.GetString("Ids"), "{}");
        EXPECT_EQ(store.GetFloat("AudioVolume"), 1.0f);
        // The proof that the constraint is gone: 'int' is not among 'inu', 'float' and 'string',
        // so the old table would have refused this row.
        EXPECT_TRUE(store.SetInt("Level", 9)) << log.Text();
    }
    EXPECT_TRUE(AsideFiles().empty());
    // Cleared so that the second Open is judged alone: the table was put right for good and must
    // not be reported again.
    log.Clear();
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Level"), 9);
    EXPECT_FALSE(log.Contains("declared its table otherwise")) << log.Text();
}

TEST_F(PrefsStoreTest, AStoreLockedByAnotherProcessIsLeftAlone) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Level", 3);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().string().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode a connection keeps its file lock after COMMIT. The empty
    // transaction takes the lock, and it then stays until sqlite3_close(other).
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);

    LogCapture log;
    PrefsStore store;
    // False means that the store has no file to save to, not that it is unusable: the reads and
    // writes below still work.
    EXPECT_FALSE(store.Open(m_dir));
    EXPECT_TRUE(log.Contains("locked")) << log.Text();
    // The run goes on from what the file holds, read without a lock.
    EXPECT_EQ(store.GetInt("Level"), 3);
    EXPECT_FALSE(store.SetInt("Level", 4));  // held in memory while the file is locked
    EXPECT_EQ(store.GetInt("Level"), 4);
    EXPECT_EQ(store.HeldCount(), 1u);
    sqlite3_close(other);
    EXPECT_TRUE(AsideFiles().empty());

    // Once the lock frees, what was held is saved.
    store.Close();
    PrefsStore again;
    ASSERT_TRUE(again.Open(m_dir));
    EXPECT_EQ(again.GetInt("Level"), 4);
}

TEST_F(PrefsStoreTest, WithoutAFileItWorksInMemoryWithOneLogLine) {
    LogCapture log;
    PrefsStore store;
    EXPECT_FALSE(store.IsOpen());
    store.SetInt("Level", 2);
    store.SetString("Ids", "x");
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_TRUE(store.HasKey("Ids"));
    EXPECT_EQ(log.Count("in memory"), 1) << log.Text();

    // Opening later saves what was written so far into the file.
    ASSERT_TRUE(store.Open(m_dir));
    store.Close();
    // Close forgets the values in memory, so this second Open can only find them in the file.
    ASSERT_TRUE(store.Open(m_dir));
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_EQ(store.GetString("Ids"), "x");
}

TEST_F(PrefsStoreTest, AnUnusableDataDirectoryFallsBackToMemory) {
    // A plain file where the directory should be makes Open fail whatever the user's permissions
    // are, even for root.
    const fs::path notADir = m_dir / "file";
    WriteAll(notADir, "plain file");
    LogCapture log;
    PrefsStore store;
    EXPECT_FALSE(store.Open(notADir));
    EXPECT_TRUE(log.Contains(notADir.string())) << log.Text();
    EXPECT_FALSE(store.SetInt("Level", 8));
    {
        PrefsBatch batch(store);
        store.SetInt("Coins", 30);
        store.SetString("Ids", "layout");
    }
    EXPECT_EQ(store.GetInt("Level"), 8);
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();  // the failure itself, no second line on use
    EXPECT_EQ(ReadAll(notADir), "plain file");

    // The directory becomes usable: the next commit makes the store and writes all that is held,
    // saying so in one line.
    fs::remove(notADir);
    // The key does not matter; it is the commit that tries the path again. It does so at once,
    // with no pause to sit out as RetryHeld has.
    EXPECT_TRUE(store.SetInt("AudioVolume", 1));
    EXPECT_EQ(store.HeldCount(), 0u);
    EXPECT_EQ(log.Count("takes values again"), 1) << log.Text();
    store.Close();
    PrefsStore again;
    ASSERT_TRUE(again.Open(notADir));
    EXPECT_EQ(again.GetInt("Level"), 8);
    EXPECT_EQ(again.GetInt("Coins"), 30);
    EXPECT_EQ(again.GetString("Ids"), "layout");
    EXPECT_EQ(again.GetInt("AudioVolume"), 1);
}

// Holds the write lock of the store file from another connection, as another program would.
class OtherWriter {
public:
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The checks are
    // EXPECT because a fatal gtest assertion returns, which a constructor does not allow.
    explicit OtherWriter(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~OtherWriter() { Release(); }
    // May be called more than once: the null handle makes the destructor do nothing after an
    // explicit Release.
    void Release() {
        if (m_db == nullptr) return;
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

// What another program reads from the file: key -> value as text.
std::map<std::string, std::string> RowsOnDisk(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Read-only, so that looking cannot create or change the file. If it cannot be opened, or has
    // no prefs table, the map stays empty.
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // sqlite3_column_text turns numbers into text, so an int 40 is read as "40"; the expected
        // maps therefore hold strings.
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The statement has to go before the connection: sqlite3_close refuses while one is still
        // open. Finalizing null does nothing, which covers a failed prepare.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(PrefsStoreTest, ABatchBlockedByAnotherWriterIsHeldWholeAndSavedWithTheNextCommit) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    store.SetInt("Level", 1);
    std::vector<nlohmann::ordered_json> commits;
    // Added after Level 1 was committed, so commits[0] is the blocked batch.
    const int listener = Trace::AddListener([&](const nlohmann::ordered_json& line) {
        if (line["type"] == "prefs_commit") commits.push_back(line);
    });

    LogCapture log;
    OtherWriter other(File());
    {
        PrefsBatch win(store);
        store.SetInt("Level", 2);
        store.SetInt("Coins", 40);
        store.SetInt("LevelEnd", 1);
    }
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_EQ(store.HeldCount(), 3u);
    EXPECT_EQ(log.Count("held in memory"), 1) << log.Text();
    // One commit line for three keys: the batch is tried as a whole, not key by key.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0]["saved"], false);
    other.Release();
    // Not one key of the batch reached the file on its own.
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"Level", "1"}}));

    // The next commit carries the held batch with its own key, in one transaction.
    EXPECT_TRUE(store.SetInt("IsContinue", 0));
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1]["saved"], true);
    // The order matters in this comparison: held keys come first, as they were written, then the
    // key that set off the commit.
    EXPECT_EQ(commits[1]["keys"], nlohmann::json({"Level", "Coins", "LevelEnd", "IsContinue"}));
    EXPECT_EQ(RowsOnDisk(File()),
              (std::map<std::string, std::string>{
                  {"Level", "2"}, {"Coins", "40"}, {"LevelEnd", "1"}, {"IsContinue", "0"}}));
    EXPECT_EQ(log.Count("takes values again"), 1) << log.Text();
    Trace::RemoveListener(listener);
}

TEST_F(PrefsStoreTest, HeldValuesAreSavedByTheRetryOnceTheLockFrees) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    OtherWriter other(File());
    {
        PrefsBatch win(store);
        store.SetInt("Level", 5);
        store.SetInt("Coins", 70);
    }
    store.RetryHeld();  // still locked: held, and no wait
    EXPECT_EQ(store.HeldCount(), 2u);
    other.Release();
    store.RetryHeld();  // within the pause after the last try: nothing yet
    EXPECT_EQ(store.HeldCount(), 2u);
    // The last try came before Release, so sleeping for the full pause from here is certain to get
    // past its end.
    std::this_thread::sleep_for(PrefsStore::kRetryPause);
    store.RetryHeld();
    EXPECT_EQ(store.HeldCount(), 0u);
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"Level", "5"}, {"Coins", "70"}}));
}

TEST_F(PrefsStoreTest, AStoreFileDeletedWhileInUseIsMadeAgainWithEveryValue) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir));
    store.SetInt("Level", 9);
    store.SetString("Ids", "layout");
    // On POSIX systems a deleted file stays writable through handles already open, so later saves
    // could succeed into a file nobody can find again. Removing a name that does not exist is no
    // error here.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File().string() + suffix);

    LogCapture log;
    EXPECT_TRUE(store.SetInt("Coins", 12));
    EXPECT_TRUE(log.Contains("removed or replaced")) << log.Text();
    // Level and Ids had been saved only to the deleted file, so the store must write them again
    // from what it keeps in memory.
    EXPECT_EQ(RowsOnDisk(File()),
              (std::map<std::string, std::string>{{"Level", "9"}, {"Ids", "layout"}, {"Coins", "12"}}));
}

TEST_F(PrefsStoreTest, ARunThatCouldNotReadItsStoreNeverWritesOverIt) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Level", 30);
    }
    // Another program holds the file with changes still in its -wal: nothing can be read.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().string().c_str(), &other), SQLITE_OK);
    // The update sits in the -wal of a connection that keeps its lock, while the main file may
    // still say 30. Reading the main file alone would give an out-of-date level.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; "
                           "UPDATE prefs SET value = 31 WHERE key = 'Level';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    PrefsStore store;
    EXPECT_FALSE(store.Open(m_dir));
    // No value at all rather than the stale 30.
    EXPECT_FALSE(store.HasKey("Level"));
    store.SetInt("Level", 1);
    sqlite3_close(other);
    // The lock is gone by now, yet the write is still refused: this run never learned what the
    // file holds, so its own values must not replace it.
    EXPECT_FALSE(store.SetInt("Level", 2));
    EXPECT_TRUE(log.Contains("so as not to overwrite")) << log.Text();
    store.Close();
    PrefsStore again;
    ASSERT_TRUE(again.Open(m_dir));
    // The other program's 31 survives, not this run's 1 or 2.
    EXPECT_EQ(again.GetInt("Level"), 31);
}

TEST_F(PrefsStoreTest, ObjectsTheStoreDoesNotDeclareAreDroppedAndNamed) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Level", 3);
    }
    // The trigger is the harmful one: RAISE(IGNORE) skips an update of a row without any error, so
    // a save could seem to work while the old level stayed.
    RawSql(File(),
           "CREATE TRIGGER keep_level BEFORE UPDATE ON prefs BEGIN SELECT RAISE(IGNORE); END;"
           "CREATE VIEW levels AS SELECT value FROM prefs; CREATE INDEX by_value ON prefs(value);"
           "CREATE TABLE notes(text);");
    LogCapture log;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        for (const char* name : {"keep_level", "levels", "by_value", "notes"})
            EXPECT_TRUE(log.Contains(name)) << log.Text();
        EXPECT_EQ(store.GetInt("Level"), 3);
        EXPECT_TRUE(store.SetInt("Level", 4));
    }
    // Read from outside the store, to show that the 4 reached the file and the trigger no longer
    // swallows updates.
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"Level", "4"}}));
    PrefsStore again;
    ASSERT_TRUE(again.Open(m_dir));
    EXPECT_EQ(again.GetInt("Level"), 4);
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(PrefsStoreTest, AWalOfAnotherDatabaseIsMovedAsideAloneAndTheStoreKept) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(m_dir));
        store.SetInt("Level", 7);
    }
    // Another database's -wal, with frames, as a crash would leave it.
    const fs::path otherFile = m_dir / "other.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(otherFile.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL; CREATE TABLE events(id INTEGER PRIMARY KEY, body TEXT);"
                           "INSERT INTO events(body) VALUES ('a'), ('b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Read while the connection is open: closing the last one moves the frames into the database
    // and deletes the -wal.
    const std::string foreignWal = ReadAll(otherFile.string() + "-wal");
    sqlite3_close(other);
    ASSERT_FALSE(foreignWal.empty());
    WriteAll(File().string() + "-wal", foreignWal);

    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(m_dir)) << log.Text();
    EXPECT_EQ(store.GetInt("Level"), 7) << log.Text();
    fs::path walAside;
    for (const fs::path& p : AsideFiles()) {
        // The store's database is sound and only the -wal beside it is foreign, so setting both
        // aside would lose Level 7 for nothing.
        EXPECT_TRUE(p.string().ends_with("-wal") || p.string().ends_with("-shm"))
            << "the database itself was moved: " << p;
        if (p.string().ends_with("-wal")) walAside = p;
    }
    ASSERT_FALSE(walAside.empty()) << log.Text();
    EXPECT_EQ(ReadAll(walAside), foreignWal);
    EXPECT_TRUE(log.Contains("does not belong")) << log.Text();
}

TEST_F(PrefsStoreTest, OpenCreatesMissingDirectoriesAndCloseForgets) {
    const fs::path nested = m_dir / "a" / "b";
    PrefsStore store;
    ASSERT_TRUE(store.Open(nested));
    EXPECT_EQ(store.FilePath(), nested / PrefsStore::kFileName);
    store.SetInt("Level", 6);
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    // Close drops the values in memory too, so the 6 read after the next Open comes from the file.
    EXPECT_FALSE(store.HasKey("Level"));
    ASSERT_TRUE(store.Open(nested));
    EXPECT_EQ(store.GetInt("Level"), 6);
}

}  // namespace
}  // namespace engine
