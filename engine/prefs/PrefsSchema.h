#pragma once
// What a preference store file must hold before the game uses it: a sound database whose one
// table is the game's `prefs`, declared as the game declares it, in WAL mode with full syncs.
// Anything else the file holds (a trigger, a view, an index, another table) is dropped and named;
// a table declared otherwise is made again keeping its rows.

#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class PrefsSchema {
public:
    /// Checks and prepares the open file `db` (`where` names it in log lines). Returns SQLITE_OK,
    /// or the code that says why it cannot be used (SQLITE_CORRUPT or SQLITE_NOTADB: the file
    /// is not a store; SQLITE_BUSY: held elsewhere; other: rights, disk) with `problem` set. The
    /// read-only checks come first, so a file refused for its content is left as it was found.
    static int Prepare(sqlite3* db, const std::string& where, std::string& problem);

private:
    /// What the file declares besides SQLite's own objects.
    struct Found {
        bool hasPrefs = false;
        std::string prefsSql;            ///< the prefs table's declaration
        std::string others;              ///< every other object, named for the log
        std::vector<std::string> drops;  ///< the statements that drop them, triggers first
    };
    static int CheckIntegrity(sqlite3* db, std::string& problem);
    static int ReadObjects(sqlite3* db, Found& out, std::string& problem);
    static int CheckObjects(sqlite3* db, const Found& found, std::string& problem);
    static int SetDurableJournal(sqlite3* db, const std::string& where, std::string& problem);
    /// Drops what does not belong, declares the table again or creates it.
    static int Mend(sqlite3* db, const std::string& where, const Found& found, std::string& problem);
    static int DropUndeclared(sqlite3* db, const std::string& where, const std::string& names,
                              const std::vector<std::string>& drops, std::string& problem);
    static int RebuildTable(sqlite3* db, const std::string& where, const std::string& found,
                            std::string& problem);
};

}  // namespace engine
