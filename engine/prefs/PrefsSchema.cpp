#include "engine/prefs/PrefsSchema.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/prefs/SqliteRun.h"

namespace engine {
namespace {

using namespace prefs_sqlite;

#define SLOWSHOT_PREFS_COLUMNS \
    "(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)"
// IF NOT EXISTS: another process may create the table between our look at the schema and this.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs" SLOWSHOT_PREFS_COLUMNS;
/// The declaration SQLite keeps for the table (it drops IF NOT EXISTS); a table made again below
/// keeps it with the name quoted, as SQLite's rename writes it.
constexpr const char* kTableSql = "CREATE TABLE prefs" SLOWSHOT_PREFS_COLUMNS;
constexpr const char* kRebuiltTableSql = "CREATE TABLE \"prefs\"" SLOWSHOT_PREFS_COLUMNS;
constexpr const char* kRebuild =
    "CREATE TABLE prefs_rebuilt" SLOWSHOT_PREFS_COLUMNS
    ";"
    "INSERT OR IGNORE INTO prefs_rebuilt(key, kind, value) SELECT key, kind, value FROM prefs "
    "WHERE key IS NOT NULL AND kind IN ('int','float','string') AND value IS NOT NULL;"
    "DROP TABLE prefs;"
    "ALTER TABLE prefs_rebuilt RENAME TO prefs;";
#undef SLOWSHOT_PREFS_COLUMNS

/// Where SQLite puts the DROP for an object of `type`; empty for kinds it cannot drop.
const char* DropWord(const std::string& type) {
    if (type == "trigger") return "TRIGGER";
    if (type == "view") return "VIEW";
    if (type == "index") return "INDEX";
    if (type == "table") return "TABLE";
    return "";
}

std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
}

}  // namespace

int PrefsSchema::Prepare(sqlite3* db, const std::string& where, std::string& problem) {
    // Read-only checks first, so a file that is set aside is exactly what was found.
    int rc = CheckIntegrity(db, problem);
    if (rc != SQLITE_OK) return rc;
    Found found;
    rc = ReadObjects(db, found, problem);
    if (rc != SQLITE_OK) return rc;
    rc = CheckObjects(db, found, problem);
    if (rc != SQLITE_OK) return rc;
    // Then the changes, each only when the file needs it.
    rc = SetDurableJournal(db, where, problem);
    if (rc != SQLITE_OK) return rc;
    return Mend(db, where, found, problem);
}

/// A main file of no bytes: an empty database, whatever lies beside it (SQLite deletes a -wal
/// next to an empty file unread). False when the size cannot be told.
static bool HoldsNoBytes(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    sqlite3_int64 size = -1;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0;
}

// The first read of the header is where a file that is not a database shows up.
int PrefsSchema::CheckIntegrity(sqlite3* db, std::string& problem) {
    // A store made just now has nothing to check; on a first start the check's own code is a
    // good share of the page's work before its first frame.
    if (HoldsNoBytes(db)) return SQLITE_OK;
    std::string integrity;
    const int rc = Run(db, "PRAGMA integrity_check", problem, [&](sqlite3_stmt* s) {
        if (integrity.empty()) integrity = ColumnString(s, 0);
    });
    if (rc != SQLITE_OK) return rc;
    if (integrity != "ok") {
        problem = "integrity check failed: " + integrity;
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

int PrefsSchema::ReadObjects(sqlite3* db, Found& out, std::string& problem) {
    return Run(db, "SELECT name, type, sql FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'", problem,
               [&](sqlite3_stmt* s) {
                   const std::string name = ColumnString(s, 0), type = ColumnString(s, 1);
                   if (name == "prefs" && type == "table") {
                       out.hasPrefs = true;
                       out.prefsSql = ColumnString(s, 2);
                       return;
                   }
                   out.others += (out.others.empty() ? "" : ", ") + type + " '" + name + "'";
                   // Triggers go first: one on a table dropped later would go with it, unnamed.
                   const std::string drop =
                       std::string("DROP ") + DropWord(type) + " IF EXISTS " + QuotedName(name);
                   if (type == "trigger")
                       out.drops.insert(out.drops.begin(), drop);
                   else
                       out.drops.push_back(drop);
               });
}

// A file with objects but no prefs table, or a prefs table of other columns, is not a store.
int PrefsSchema::CheckObjects(sqlite3* db, const Found& found, std::string& problem) {
    if (!found.hasPrefs && !found.drops.empty()) {
        problem = "it is a database without a prefs table";
        return SQLITE_NOTADB;
    }
    if (!found.hasPrefs) return SQLITE_OK;
    struct Column {
        std::string name, type;
        bool notNull, pk;
    };
    std::vector<Column> columns;
    const int rc = Run(db, "PRAGMA table_info(prefs)", problem, [&](sqlite3_stmt* s) {
        columns.push_back({ColumnString(s, 1), ColumnString(s, 2), sqlite3_column_int(s, 3) != 0,
                           sqlite3_column_int(s, 5) != 0});
    });
    if (rc != SQLITE_OK) return rc;
    const bool matches = columns.size() == 3 &&  //
                         EqualsNoCase(columns[0].name, "key") && EqualsNoCase(columns[0].type, "TEXT") &&
                         columns[0].pk &&  //
                         EqualsNoCase(columns[1].name, "kind") && EqualsNoCase(columns[1].type, "TEXT") &&
                         columns[1].notNull && !columns[1].pk &&  //
                         EqualsNoCase(columns[2].name, "value") && columns[2].type.empty() &&
                         columns[2].notNull && !columns[2].pk;
    if (!matches) {
        problem = "its prefs table has another layout";
        return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

int PrefsSchema::SetDurableJournal(sqlite3* db, const std::string& where, std::string& problem) {
    std::string mode;
    const int rc =
        Run(db, "PRAGMA journal_mode=WAL", problem, [&](sqlite3_stmt* s) { mode = ColumnString(s, 0); });
    if (rc != SQLITE_OK) return rc;
    if (!EqualsNoCase(mode, "wal")) {
        // Rollback journal with synchronous=FULL is still durable; only slower.
        Log::Warning("prefs: '{}' refused WAL mode (journal mode is '{}'); writes stay durable", where, mode);
    }
    return Run(db, "PRAGMA synchronous=FULL", problem);
}

int PrefsSchema::Mend(sqlite3* db, const std::string& where, const Found& found, std::string& problem) {
    if (found.hasPrefs && !found.drops.empty()) {
        // Nothing but the game's table belongs in the file: a trigger could turn every save into a
        // silent no-op, an index or a view could refuse or slow the game's writes.
        const int rc = DropUndeclared(db, where, found.others, found.drops, problem);
        if (rc != SQLITE_OK) return rc;
    }
    if (found.hasPrefs && found.prefsSql != kTableSql && found.prefsSql != kRebuiltTableSql) {
        // The columns are right but the declaration is not ours (a damaged or edited schema: a
        // constraint that refuses the game's kinds would refuse every save). The table is made
        // again as the game declares it, keeping every row it can hold.
        const int rc = RebuildTable(db, where, found.prefsSql, problem);
        if (rc != SQLITE_OK) return rc;
    }
    if (!found.hasPrefs) return Run(db, kCreateTable, problem);
    return SQLITE_OK;
}

int PrefsSchema::DropUndeclared(sqlite3* db, const std::string& where, const std::string& names,
                                const std::vector<std::string>& drops, std::string& problem) {
    int rc = Run(db, "BEGIN IMMEDIATE", problem);
    if (rc != SQLITE_OK) return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    std::string kept;
    for (const std::string& drop : drops) {
        std::string why;
        rc = Run(db, drop.c_str(), why);
        if (rc == SQLITE_OK) continue;
        if ((rc & 0xff) != SQLITE_ERROR) {
            // The disk or a lock, not the object: nothing is dropped and the open fails for now.
            problem = "cannot drop what the game does not declare: " + why;
            std::string ignored;
            Run(db, "ROLLBACK", ignored);
            return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
        }
        kept += (kept.empty() ? "" : "; ") + why;  // e.g. a virtual table of a module we lack
    }
    rc = Run(db, "COMMIT", problem);
    if (rc != SQLITE_OK) {
        std::string ignored;
        Run(db, "ROLLBACK", ignored);
        return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    }
    Log::Warning("prefs: '{}' held objects the game does not declare ({}); they were dropped{}{}", where,
                 PrintableText(names, 400),
                 kept.empty() ? "" : ", but for some that could not be: ", PrintableText(kept, 200));
    return SQLITE_OK;
}

int PrefsSchema::RebuildTable(sqlite3* db, const std::string& where, const std::string& found,
                              std::string& problem) {
    int before = 0, after = 0;
    Run(db, "SELECT count(*) FROM prefs", problem,
        [&](sqlite3_stmt* s) { before = sqlite3_column_int(s, 0); });
    char* error = nullptr;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &error);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kRebuild, nullptr, nullptr, &error);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        problem =
            std::string("its prefs table cannot be made again: ") + (error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Not a reason to move the file aside: the rows are still there and readable.
        return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    }
    Run(db, "SELECT count(*) FROM prefs", problem,
        [&](sqlite3_stmt* s) { after = sqlite3_column_int(s, 0); });
    Log::Warning(
        "prefs: '{}' declared its table otherwise ({}); it was made again as the game declares it, "
        "keeping {} of {} rows",
        where, PrintableText(found, 160), after, before);
    return SQLITE_OK;
}

}  // namespace engine
