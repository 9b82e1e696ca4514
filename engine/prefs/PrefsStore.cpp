/*
 * Keeps preferences in memory and carries changes into an SQLite table. Reads are answered from
 * m_values without touching the file; a write updates m_values, puts its key in m_unsaved and,
 * outside a batch, goes straight to SaveHeld, which writes the held keys in one transaction. Keys
 * stay held until a commit succeeds, so a later write, batch end, RetryHeld or Close can make up
 * for a failed save. With m_dataDir empty there is no file to save to; with it set and m_db null,
 * SaveHeld tries to reattach first.
 */
#include "engine/prefs/PrefsStore.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PrefsFiles.h"
#include "engine/prefs/SqliteRun.h"

namespace engine {
namespace {

using namespace prefs_sqlite;
using namespace prefs_files;

// The index is the value variant's, so this order must follow the variant's, and the words must be
// those the table's CHECK on kind accepts. Nothing checks the range: 0 to 2 only.
const char* KindName(std::size_t index) {
    static constexpr const char* kNames[] = {"int", "float", "string"};
    return kNames[index];
}

}  // namespace

PrefsStore::~PrefsStore() {
    // The owner closes the store (Close saves what is held); a destructor at exit must not log.
    CloseHandle();
}

void PrefsStore::CloseHandle() {
    // The statement goes first: sqlite3_close refuses a connection that still has unfinalized
    // statements.
    if (m_upsert != nullptr) {
        sqlite3_finalize(m_upsert);
        m_upsert = nullptr;
    }
    if (m_db != nullptr) {
        // Every commit is durable when it returns; closing only checkpoints the WAL.
        if (sqlite3_close(m_db) != SQLITE_OK) {
            Log::Warning("prefs: closing '{}' reported: {}", m_path.string(), sqlite3_errmsg(m_db));
            // Close_v2 lets SQLite free the connection once its last statement is finalized, so
            // the pointer can be dropped here either way.
            sqlite3_close_v2(m_db);
        }
        m_db = nullptr;
    }
}

void PrefsStore::Close() {
    if (m_batchDepth > 0) {
        // Closing inside a batch is a caller's slip; what was written is kept rather than lost.
        Log::Warning("prefs: the store is closed with a batch open; its writes are saved now");
        // Whatever the nesting, one EndBatch must reach zero: from depth 3 it would only step down
        // to 2 and save nothing.
        m_batchDepth = 1;
        EndBatch();
    } else if (!m_unsaved.empty() && !m_dataDir.empty() && !m_gaveUp) {
        SaveHeld(true, true);
    }
    if (!m_unsaved.empty() && !m_dataDir.empty())
        Log::Error("prefs: {} value(s) could not be saved to '{}' and are lost with this run",
                   m_unsaved.size(), PrintableText(m_path.string()));
    m_batchDepth = 0;
    CloseHandle();
    m_values.clear();
    m_fileValues.clear();
    m_unsaved.clear();
    m_path.clear();
    m_dataDir.clear();
    m_memoryNoted = false;
    m_holdingNoted = false;
    m_detached = false;
    m_gaveUp = false;
    m_nextRetry = {};
}

// Logs once, however many reads and writes follow; a successful save or Close arms it again.
void PrefsStore::NoteMemoryUse() const {
    if (m_memoryNoted) return;
    m_memoryNoted = true;
    Log::Warning("prefs: the store is not open; preferences are kept in memory only and lost at exit");
}

bool PrefsStore::HasKey(const std::string& key) const {
    if (m_db == nullptr) NoteMemoryUse();
    return m_values.count(key) != 0;
}

std::optional<PrefsStore::Kind> PrefsStore::KindOf(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return static_cast<Kind>(it->second.index());  // the variant's order is Kind's
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& [key, value] : m_values) keys.push_back(key);
    return keys;
}

std::int32_t PrefsStore::GetInt(const std::string& key, std::int32_t def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    // A value of another kind gives null here, so a stored float 2.0 read as an int yields `def`,
    // with no conversion.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v != nullptr ? *v : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : def;
}

std::string PrefsStore::GetString(const std::string& key, std::string def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : def;
}

bool PrefsStore::SetInt(const std::string& key, std::int32_t value) {
    return Write(key, value);
}

bool PrefsStore::SetFloat(const std::string& key, float value) {
    // SQLite turns a bound NaN into NULL, which the value column's NOT NULL refuses; since held
    // keys are saved together, one NaN would fail the whole commit.
    if (std::isnan(value)) {
        Log::Error("prefs: NaN refused for key '{}'; it keeps its previous value",
                   PrintableText(key, kQuotedValueMaxBytes));
        return false;
    }
    return Write(key, value);
}

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    return Write(key, value);
}

void PrefsStore::BeginBatch() {
    // Nothing touches the file until the batch ends: a batch that writes nothing costs nothing,
    // and no lock is held while the game decides what to store.
    if (m_batchDepth++ == 0) m_batchWrote = false;
}

bool PrefsStore::EndBatch() {
    if (m_batchDepth == 0) {
        Log::Error("prefs: a batch was closed that was never opened");
        return false;
    }
    // True from a nested scope means only that its writes joined the outer batch; they are not on
    // disk yet.
    if (--m_batchDepth > 0) return true;
    if (!m_batchWrote) return true;
    m_batchWrote = false;
    if (m_dataDir.empty()) {
        NoteMemoryUse();
        return false;
    }
    return SaveHeld(true, true);
}

void PrefsStore::RetryHeld() {
    if (m_unsaved.empty() || m_batchDepth > 0 || m_dataDir.empty() || m_gaveUp) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextRetry) return;
    // Set before the attempt, so a failed one also waits out the pause. Saves made by Write and
    // EndBatch do not look at this time.
    m_nextRetry = now + kRetryPause;
    SaveHeld(false, false);
}

// One entry per key, without its value: a key set to 1 and then to 2 while held is saved as one
// row with 2, because the value is looked up when it is written.
void PrefsStore::Hold(const std::string& key) {
    for (const std::string& held : m_unsaved)
        if (held == key) return;
    m_unsaved.push_back(key);
}

bool PrefsStore::SaveHeld(bool wait, bool traceFailure) {
    if (m_unsaved.empty()) return true;
    const std::string where = PrintableText(m_path.string());
    if (m_db != nullptr && !FileStillOurs()) {
        Log::Warning(
            "prefs: store '{}' was removed or replaced while the game ran; it is made again with every value "
            "the game holds",
            where);
        CloseHandle();
        // The new file lacks even the values saved earlier, so all of them are held again, not
        // just the recent ones.
        for (const auto& [key, value] : m_values) Hold(key);
        m_holdingNoted = true;
    }
    std::string problem;
    const bool attached = m_db != nullptr || Reattach();
    const bool saved = attached && WriteHeldInTransaction(wait ? kBusyWaitMs : 0, problem);
    // Emitted while m_unsaved still names the keys, as success empties it below. A failed
    // RetryHeld attempt leaves no trace entry.
    if (saved || traceFailure) Trace::Emit("prefs_commit", {{"keys", m_unsaved}, {"saved", saved}});
    if (!saved) {
        if (!m_holdingNoted) {
            Log::Error(
                "prefs: could not save to '{}' ({}); the {} value(s) not saved are held in memory, all "
                "together, and saved with the next commit",
                where, attached ? PrintableText(problem) : "the file cannot be opened", m_unsaved.size());
            m_holdingNoted = true;
        }
        return false;
    }
    if (m_holdingNoted) {
        Log::Info("prefs: store '{}' takes values again; the {} value(s) held in memory are saved", where,
                  m_unsaved.size());
        m_holdingNoted = false;
    }
    m_memoryNoted = false;
    // Emptied only after the commit, and before the hook, so a write made from the hook holds just
    // its own key.
    m_unsaved.clear();
    if (m_commitHook) m_commitHook();
    return true;
}

bool PrefsStore::WriteHeldInTransaction(int busyWaitMs, std::string& problem) {
    sqlite3_busy_timeout(m_db, busyWaitMs);
    // IMMEDIATE takes the write lock now, so the transaction cannot fail half-way for a lock.
    bool ok = Run(m_db, "BEGIN IMMEDIATE", problem) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < m_unsaved.size(); ++i) {
        const std::string& key = m_unsaved[i];
        const Value& value = m_values[key];
        Step(DiskStep::Kind::Write, &key);
        // SQLITE_STATIC makes no copy: the key and value must stay unchanged in place until the
        // step below has run.
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, KindName(value.index()), -1, SQLITE_STATIC);
        if (const auto* n = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(m_upsert, 3, *n);
        } else if (const auto* f = std::get_if<float>(&value)) {
            // Every float fits a double exactly: 0.1f is stored as about 0.100000001490116 and
            // narrows back to the same float.
            sqlite3_bind_double(m_upsert, 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(m_upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(m_upsert) != SQLITE_DONE) {
            problem = sqlite3_errmsg(m_db);
            ok = false;
        }
        // Needed after a failed step too: a statement that was stepped takes no new bindings until
        // it is reset.
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
    }
    if (ok) {
        Step(DiskStep::Kind::Commit, nullptr);
        ok = Run(m_db, "COMMIT", problem) == SQLITE_OK;
    }
    // Autocommit is off only inside a transaction. If BEGIN failed, or SQLite already rolled back
    // by itself (as it may on a full disk), there is nothing to undo. The rollback's own message
    // goes to `ignored`, so `problem` keeps the first cause.
    if (!ok && !sqlite3_get_autocommit(m_db)) {
        std::string ignored;
        Run(m_db, "ROLLBACK", ignored);
    }
    // The timeout belongs to the connection, so a retry's zero wait would otherwise carry over to
    // later statements.
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
    return ok;
}

void PrefsStore::Step(DiskStep::Kind kind, const std::string* key) const {
    if (m_stepHook) m_stepHook(DiskStep{kind, key});
}

// Memory is updated first, so false means not saved, yet the getters already return the new value.
bool PrefsStore::Write(const std::string& key, const Value& value) {
    m_values[key] = value;
    Hold(key);
    nlohmann::ordered_json fields = {{"key", key}, {"kind", KindName(value.index())}};
    std::visit([&](const auto& v) { fields["value"] = v; }, value);
    Trace::Emit("prefs", fields);
    if (m_batchDepth > 0) {
        m_batchWrote = true;
        return true;  // durable with the batch
    }
    if (m_dataDir.empty()) {
        NoteMemoryUse();
        return false;
    }
    return SaveHeld(true, true);
}

}  // namespace engine
