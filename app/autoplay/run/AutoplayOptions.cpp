/*
 * Registers the flags of the bot and the validator with the CLI11 parser, then turns the raw
 * values into settled options or a one-line reason to refuse them. AddFlags has to run before the
 * parse and FinishFlags after it, because both work on the same AutoplayOptions: the parser fills
 * in the texts and numbers, and FinishFlags derives the policy, the level range and the run mode
 * from them. BotOptionsFor reads the settled policy, so it comes last.
 */
#include "app/autoplay/run/AutoplayOptions.h"

#include <charconv>

#include <CLI/CLI.hpp>

namespace app::autoplay {

namespace {

// With both limits at their highest a validation has 100000 x 1000 = 100 million runs, which still
// fits the int that counts them.
constexpr int kMostLevels = 100000;
constexpr int kMostSeeds = 1000;

// True only when the whole text is one number that fits an int: from_chars skips no spaces and
// stops at the first foreign character, so "12x" fails the test against the end.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

void AddFlags(CLI::App& cli, AutoplayOptions& o) {
    cli.add_option(
           "--autoplay", o.policyText,
           "A bot plays through the input layer: clear (default), miss, continue (miss once, take the "
           "rewarded continue, clear) or restart (miss once, restart, clear)")
        ->expected(0, 1)
        ->default_str("clear");
    cli.add_option("--levels", o.levels, "With --autoplay: play N levels (1 or more) in a row, then quit")
        ->each([&o](const std::string&) { o.levelsGiven = true; });
    cli.add_option(
        "--validate", o.rangeText,
        "Headless: play levels FIRST-LAST (or one level) with the bot from a fresh store and report "
        "each; exits 1 if any was not cleared at the first try of each stop");
    cli.add_option("--seeds", o.seeds, "With --validate: play each level with seeds 1 to K");
    cli.add_option(
        "--report", o.reportPath,
        "With --validate: draw difficulty and game seconds against the level number into FILE.svg");
    cli.add_option("--workers", o.workers, "With --validate: worker processes (default one per core)")
        ->group("");
    cli.add_flag("--validate-worker", o.worker, "A validation worker: jobs on standard input")->group("");
}

std::optional<std::string> FinishFlags(AutoplayOptions& o) {
    // A bare --autoplay reads as its default text, "clear"; no --autoplay leaves it empty.
    o.autoplay = !o.policyText.empty();
    // Seeds left at the default count as not given, so a plain autoplay run passes the "--seeds
    // needs --validate" check.
    o.seedsGiven = o.seeds != 1;
    if (o.autoplay) {
        const std::optional<Policy> policy = ParsePolicy(o.policyText);
        if (!policy) return "--autoplay takes clear, miss, continue or restart, not '" + o.policyText + "'";
        o.policy = *policy;
    }
    // 0 would mean "until the game is closed" inside: a --levels 0 that never ends is refused.
    if (o.levelsGiven && o.levels < 1) return "--levels must be 1 or more, not " + std::to_string(o.levels);
    if (o.levelsGiven && !o.autoplay) return "--levels needs --autoplay";
    o.validate = !o.rangeText.empty();
    if (o.validate) {
        // Splits at the first dash: "3-8" gives 3 and 8, "7" gives 7 twice, and "3-" or "3-5-8"
        // leaves a second part that ParseInt refuses.
        const std::size_t dash = o.rangeText.find('-');
        const std::string a = o.rangeText.substr(0, dash);
        const std::string b = dash == std::string::npos ? a : o.rangeText.substr(dash + 1);
        if (!ParseInt(a, o.first) || !ParseInt(b, o.last) || o.first < 1 || o.last < o.first ||
            o.last > kMostLevels)
            return "--validate takes FIRST-LAST with 1 <= FIRST <= LAST <= " + std::to_string(kMostLevels) +
                   " (or one level), not '" + o.rangeText + "'";
        if (o.autoplay) return "--validate and --autoplay are separate runs";
    }
    if (o.seeds < 1 || o.seeds > kMostSeeds)
        return "--seeds must be 1 to " + std::to_string(kMostSeeds) + ", not " + std::to_string(o.seeds);
    if (o.seedsGiven && !o.validate) return "--seeds needs --validate";
    if (!o.reportPath.empty() && !o.validate) return "--report needs --validate";
    if (o.workers < 0) return "--workers must be 0 or more";
    return std::nullopt;
}

BotOptions BotOptionsFor(const AutoplayOptions& o) {
    BotOptions b;
    b.policy = o.policy;
    b.levels = o.levels;
    b.quitWhenDone = o.levels > 0;
    return b;
}

}  // namespace app::autoplay
