/*
 * Replaces the API key in a text by a fixed mark, and shortens answers that are to be stored.
 */
#include "services/analytics/StoredAnswer.h"

namespace services::analytics {

std::string RedactKey(std::string_view text, std::string_view apiKey) {
    std::string out(text);
    // An empty key matches at every position, so the loop below would never end.
    if (apiKey.empty()) return out;
    static constexpr std::string_view kMark = "[api key]";
    // The search resumes after the mark, so a key such as "key" is not found again inside it.
    for (std::size_t at = out.find(apiKey); at != std::string::npos; at = out.find(apiKey, at + kMark.size()))
        out.replace(at, apiKey.size(), kMark);
    return out;
}

std::string StoredAnswer(std::string_view body, std::string_view apiKey, std::size_t limit) {
    std::string out = RedactKey(body, apiKey);
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace services::analytics
