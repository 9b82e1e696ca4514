#pragma once
// The part of a service's answer that is kept beside a set-aside event, for whoever looks into
// why it was refused. A service may echo the request, key included: the key is replaced first
// and the text cut to its limit after, so no part of the key survives a cut through it.

#include <cstddef>
#include <string>
#include <string_view>

namespace services::analytics {

/// Every occurrence of `apiKey` in `body` replaced by "[api key]", then at most `limit` bytes.
std::string StoredAnswer(std::string_view body, std::string_view apiKey, std::size_t limit);

/// Every occurrence of `apiKey` in `text` replaced by "[api key]" (for log lines).
std::string RedactKey(std::string_view text, std::string_view apiKey);

}  // namespace services::analytics
