/*
 * Opens libcurl at run time and fills a table of function pointers. The first call to Get or
 * Problem does the work through Instance, and later calls read the same stored result. Callers get
 * the table only if every function was found and the global set-up succeeded.
 */
#include "services/analytics/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/core/Log.h"

namespace services::analytics {

namespace {

struct Loaded {
    CurlLibrary functions{};
    bool ok = false;
    std::string problem;
};

// Looks up one function, with the pointer type deduced from the table's field. Only the first
// missing name is recorded in problem.
template <typename F>
bool Take(void* handle, const char* name, F& out, std::string& problem) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    if (!out && problem.empty()) problem = std::string("libcurl has no ") + name;
    return out != nullptr;
}

Loaded Open() {
    Loaded l;
    // The versioned name is what the runtime package installs; the bare one is the -dev link.
    void* handle = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
        handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
    }
    if (!handle) {
        // dlerror describes the latest failure, so the message is about the second name tried.
        const char* why = ::dlerror();
        l.problem = std::string("libcurl cannot be opened (") + (why ? why : "not found") + ")";
        return l;
    }
    CurlLibrary& f = l.functions;
    std::string& p = l.problem;
    bool ok = Take(handle, "curl_global_init", f.global_init, p);
    // Take stands before && ok so that it runs even after an earlier miss; the other way round,
    // the lookups would stop there.
    ok = Take(handle, "curl_easy_init", f.easy_init, p) && ok;
    ok = Take(handle, "curl_easy_cleanup", f.easy_cleanup, p) && ok;
    ok = Take(handle, "curl_easy_reset", f.easy_reset, p) && ok;
    ok = Take(handle, "curl_easy_setopt", f.easy_setopt, p) && ok;
    ok = Take(handle, "curl_easy_getinfo", f.easy_getinfo, p) && ok;
    ok = Take(handle, "curl_easy_strerror", f.easy_strerror, p) && ok;
    ok = Take(handle, "curl_slist_append", f.slist_append, p) && ok;
    ok = Take(handle, "curl_slist_free_all", f.slist_free_all, p) && ok;
    ok = Take(handle, "curl_multi_init", f.multi_init, p) && ok;
    ok = Take(handle, "curl_multi_cleanup", f.multi_cleanup, p) && ok;
    ok = Take(handle, "curl_multi_add_handle", f.multi_add_handle, p) && ok;
    ok = Take(handle, "curl_multi_remove_handle", f.multi_remove_handle, p) && ok;
    ok = Take(handle, "curl_multi_perform", f.multi_perform, p) && ok;
    ok = Take(handle, "curl_multi_poll", f.multi_poll, p) && ok;
    ok = Take(handle, "curl_multi_info_read", f.multi_info_read, p) && ok;
    if (!ok) return l;  // the handle stays open: unloading libcurl mid-process is never safe
    if (const CURLcode code = f.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        l.problem = std::string("libcurl does not start (") + f.easy_strerror(code) + ")";
        return l;
    }
    // Set last, so a table without a finished global set-up is never handed out.
    l.ok = true;
    return l;
}

// call_once makes threads arriving together wait for one Open. The result is not changed
// afterwards, so it is read without a lock, and a failure lasts until the process ends.
const Loaded& Instance() {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] {
        loaded = Open();
        if (!loaded.ok)
            engine::Log::Error("analytics: {}; events stay queued until a run that has it", loaded.problem);
    });
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
    const Loaded& l = Instance();
    return l.ok ? &l.functions : nullptr;
}

// Opens the library too if nothing has yet; the text is empty after a success.
const std::string& CurlLibrary::Problem() {
    return Instance().problem;
}

}  // namespace services::analytics
