#include "engine/core/PrintableText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string in;
    std::size_t maxBytes;
    std::string out;
};

TEST(PrintableText, EscapesWhatCouldDriveATerminalAndCutsLongValues) {
    const Case cases[] = {
        {"plain text", 0, "plain text"},
        {std::string("a\0b", 3), 0, "a\\x00b"},
        {"\x1b]0;PWNED\x07", 0, "\\x1B]0;PWNED\\x07"},
        {"line\nbreak\r", 0, "line\\x0Abreak\\x0D"},
        {"\x7f", 0, "\\x7F"},
        {"caf\xc3\xa9", 0, "caf\xc3\xa9"},  // valid UTF-8 stays as it is
        {"bad \xc3(", 0, "bad \\xC3("},     // a broken sequence is escaped byte by byte
        {"\xff\xfe", 0, "\\xFF\\xFE"},
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},            // no cut, no mark
        {"ab\xc3\xa9z", 3, "ab..."},  // the cut never splits a character
        {"\n\n\n\n", 2, "\\x0A\\x0A..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::PrintableText(c.in, c.maxBytes), c.out) << "input of " << c.in.size() << " bytes";
}

TEST(PrintableText, AHugeValueStaysShort) {
    const std::string huge(3'000'000, 'x');
    EXPECT_EQ(engine::PrintableText(huge, engine::kQuotedValueMaxBytes).size(),
              engine::kQuotedValueMaxBytes + 3);
}

}  // namespace
