/*
 * Sends one JSON POST at a time and reports either an HTTP status with the answer's body or a
 * transport error. The constructor makes the libcurl handles and the header list once; each
 * PostJson call resets and reuses them. The transfer is driven in small steps instead of one
 * blocking call, so that the loop can look at the abort flag in between. When libcurl or a handle
 * is missing, the object still constructs and PostJson returns the reason.
 */
#include "services/analytics/HttpPoster.h"

#include <algorithm>

#include "services/analytics/CurlLibrary.h"

namespace services::analytics {

namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// How often a transfer looks at the abort flag.
constexpr int kAbortPollMs = 50;

// Returns the full byte count even when it drops data, because libcurl takes a smaller count as a
// write error and fails the transfer. With 65,000 bytes stored, a 1,000-byte chunk adds 536 and
// still reports 1,000.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    std::size_t bytes = size * count;
    if (body->size() < kMaxAnswerBytes) body->append(data, std::min(bytes, kMaxAnswerBytes - body->size()));
    return bytes;
}

}  // namespace

void HttpPoster::GlobalInit() {
    CurlLibrary::Get();
}

HttpPoster::HttpPoster(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds requestTimeout,
                       const std::atomic<bool>& abort)
    : m_curlLibrary(CurlLibrary::Get()),
      m_connectTimeout(connectTimeout),
      m_requestTimeout(requestTimeout),
      m_abort(abort) {
    const CurlLibrary* lib = m_curlLibrary;
    if (!lib) return;
    m_multi = lib->multi_init();
    m_curl = lib->easy_init();
    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, "Content-Type: application/json");
    headers = lib->slist_append(headers, "Accept: application/json");
    // No "Expect: 100-continue" round trip before each body.
    headers = lib->slist_append(headers, "Expect:");
    m_headers = headers;
}

HttpPoster::~HttpPoster() {
    const CurlLibrary* lib = m_curlLibrary;
    if (!lib) return;
    // The easy handle goes before the multi handle, and the header list last, since the easy
    // handle may still point to it.
    if (m_curl) lib->easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_multi) lib->multi_cleanup(static_cast<CURLM*>(m_multi));
    lib->slist_free_all(static_cast<curl_slist*>(m_headers));
}

HttpResult HttpPoster::PostJson(const std::string& url, const std::string& body) {
    HttpResult result;
    const CurlLibrary* lib = m_curlLibrary;
    if (!lib) {
        result.transportError = CurlLibrary::Problem();
        return result;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    CURLM* multi = static_cast<CURLM*>(m_multi);
    if (!curl || !multi || !m_headers) {
        result.transportError = "libcurl could not be set up";
        return result;
    }
    // Clears the last call's options, among them the pointer to that call's result body; live
    // connections are kept.
    lib->easy_reset(curl);
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, so the body must outlive the transfer; it does, because the
    // call blocks. The explicit size lets the body hold zero bytes.
    lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headers));
    // Certificates and host names are always checked: the body carries the API key.
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect is not followed: it could carry the key somewhere else.
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Loopback never goes through a proxy (the local collector, tests).
    lib->easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Keeps libcurl from using signals for its timeouts, which does not mix with threads.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeout.count()));
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_requestTimeout.count()));
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

    if (lib->multi_add_handle(multi, curl) != CURLM_OK) {
        result.transportError = "libcurl refused the request";
        return result;
    }
    int running = 1;
    bool aborted = false;
    while (running) {
        if (lib->multi_perform(multi, &running) != CURLM_OK) break;
        if (!running) break;
        if (m_abort.load()) {
            aborted = true;
            break;
        }
        lib->multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr);
    }
    // Stays in place when multi_perform failed or no completion message came, so a broken transfer
    // cannot pass for a success.
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = lib->multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
    // The handle must be detached before returning, or the next call could not add it again.
    lib->multi_remove_handle(multi, curl);

    if (aborted) {
        result.transportError = "aborted";
    } else if (code != CURLE_OK) {
        result.transportError = lib->easy_strerror(code);
    } else {
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    }
    return result;
}

}  // namespace services::analytics
