#pragma once
// Turns the bytes of the designers' file into a JSON document. Whatever is wrong with the text
// (bad syntax, a number too large to hold, bytes that are not UTF-8, a file cut short) becomes
// one problem with the JSON pointer of the value being read, and never carries the file's raw
// bytes: a broken file may hold anything, and a message goes to a terminal and a log.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace content {

struct ContentProblem;

class ContentText {
public:
    /// The parsed document, or nothing with `problem` set (its path is the pointer reached).
    /// Never throws.
    static std::optional<nlohmann::json> Parse(std::string_view text, ContentProblem& problem);
};

}  // namespace content
