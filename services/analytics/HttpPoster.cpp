#include "services/analytics/HttpPoster.h"

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

namespace services::analytics {

namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// How often a transfer looks at the abort flag.
constexpr int kAbortPollMs = 50;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    std::size_t bytes = size * count;
    if (body->size() < kMaxAnswerBytes) body->append(data, std::min(bytes, kMaxAnswerBytes - body->size()));
    return bytes;
}

}  // namespace

void HttpPoster::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpPoster::HttpPoster(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds requestTimeout,
                       const std::atomic<bool>& abort)
    : m_connectTimeout(connectTimeout), m_requestTimeout(requestTimeout), m_abort(abort) {
    GlobalInit();
    m_multi = curl_multi_init();
    m_curl = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    // No "Expect: 100-continue" round trip before each body.
    headers = curl_slist_append(headers, "Expect:");
    m_headers = headers;
}

HttpPoster::~HttpPoster() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

HttpResult HttpPoster::PostJson(const std::string& url, const std::string& body) {
    HttpResult result;
    CURL* curl = static_cast<CURL*>(m_curl);
    CURLM* multi = static_cast<CURLM*>(m_multi);
    if (!curl || !multi || !m_headers) {
        result.transportError = "libcurl could not be set up";
        return result;
    }
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headers));
    // Certificates and host names are always checked: the body carries the API key.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect is not followed: it could carry the key somewhere else.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Loopback never goes through a proxy (the local collector, tests).
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_requestTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        result.transportError = "libcurl refused the request";
        return result;
    }
    int running = 1;
    bool aborted = false;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (!running) break;
        if (m_abort.load()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr);
    }
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
    curl_multi_remove_handle(multi, curl);

    if (aborted) {
        result.transportError = "aborted";
    } else if (code != CURLE_OK) {
        result.transportError = curl_easy_strerror(code);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    }
    return result;
}

}  // namespace services::analytics
