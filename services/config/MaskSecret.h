#pragma once

#include <string>
#include <string_view>

namespace services::config {

/// A secret made fit for a log line: every character but the last 4 becomes '*'. Secrets shorter
/// than 8 characters are masked entirely, since their last 4 would give most of them away.
std::string MaskSecret(std::string_view secret);

}  // namespace services::config
