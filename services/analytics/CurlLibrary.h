#pragma once
// libcurl, opened the first time an upload needs it rather than linked into the game: the
// library and the TLS, Kerberos and LDAP libraries it brings cost ~10 ms and ~7 MiB at every
// start, and most runs (no API key, offline) never post anything.

#include <string>

#include <curl/curl.h>

namespace services::analytics {

/// The libcurl functions the uploader calls, taken from the one copy the process opens.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);

    /// Opens libcurl and runs its global set-up, once per process (the first call must come from
    /// the main thread, before any transfer). Null when it cannot be opened; Problem() says why
    /// and the failure is logged once.
    static const CurlLibrary* Get();
    static const std::string& Problem();
};

}  // namespace services::analytics
