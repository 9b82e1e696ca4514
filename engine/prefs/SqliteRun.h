#pragma once
// The few SQLite helpers the preference store's files share: running one statement to its end,
// reading a text column, and what a result code says about the file.

#include <cctype>
#include <string>

#include <sqlite3.h>

namespace engine::prefs_sqlite {

/// Another connection holds a lock the statement needed.
inline bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// Only these say the file itself is damaged or not a store; anything else (rights, a full disk,
/// a lock) says nothing about its content.
inline bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

inline bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

inline std::string ColumnString(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    const int bytes = sqlite3_column_bytes(stmt, col);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

/// Runs one statement to completion, handing each row to `onRow`. Returns the SQLite code of the
/// failure (or SQLITE_OK) and fills `problem` with the library's message.
template <typename OnRow>
int Run(sqlite3* db, const char* sql, std::string& problem, OnRow&& onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) problem = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

inline int Run(sqlite3* db, const char* sql, std::string& problem) {
    return Run(db, sql, problem, [](sqlite3_stmt*) {});
}

}  // namespace engine::prefs_sqlite
