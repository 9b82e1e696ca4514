#pragma once
// Posts JSON over libcurl with TLS verification on. One poster keeps one connection alive between
// requests; it belongs to the uploader thread. libcurl is opened by the first poster (or
// GlobalInit), not at start (services/analytics/CurlLibrary.h).

#include <atomic>
#include <chrono>
#include <string>

namespace services::analytics {

struct CurlLibrary;

/// What came back from one request.
struct HttpResult {
    long status = 0;             ///< HTTP status; 0 when no answer arrived
    std::string body;            ///< the answer, cut at 64 KiB
    std::string transportError;  ///< set when no answer arrived (refused, timeout, TLS, aborted)
};

class HttpPoster {
public:
    /// `abort` is read during transfers: once true, the request in flight ends within 50 ms.
    HttpPoster(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds requestTimeout,
               const std::atomic<bool>& abort);
    ~HttpPoster();
    HttpPoster(const HttpPoster&) = delete;
    HttpPoster& operator=(const HttpPoster&) = delete;

    /// Posts `body` as application/json to `url` (http or https only); blocks until the answer,
    /// the timeout or an abort.
    HttpResult PostJson(const std::string& url, const std::string& body);

    /// Opens libcurl and sets it up once for the process; call from the main thread before any
    /// poster exists. When it cannot be opened every post fails with the reason (logged once).
    static void GlobalInit();

private:
    const CurlLibrary* m_curlLibrary;  // null when libcurl could not be opened
    void* m_multi = nullptr;           // owns the connection cache, so keep-alive spans requests
    void* m_curl = nullptr;
    void* m_headers = nullptr;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_requestTimeout;
    const std::atomic<bool>& m_abort;
};

}  // namespace services::analytics
