#pragma once
// The command line of the bot and the validator, as `slowshot` takes it:
//   --autoplay [POLICY]      the bot plays (clear, miss, continue, restart; default clear)
//   --levels N               ... N levels, then quits
//   --validate FIRST-LAST    headless: play every level of the range from a fresh store, report
//   --seeds K                ... with seeds 1 to K each
//   --report FILE.svg        ... and draw the difficulty curve
// The app adds the flags to its parser (AddFlags) and checks them after parsing (FinishFlags).

#include <optional>
#include <string>

#include "app/autoplay/act/Bot.h"
#include "app/autoplay/act/Policy.h"

namespace CLI {
class App;
}

namespace app::autoplay {

struct AutoplayOptions {
    bool autoplay = false;
    Policy policy = Policy::Clear;
    /// Levels to play; 0: until the game is closed.
    int levels = 0;
    bool validate = false;
    int first = 1;
    int last = 1;
    int seeds = 1;
    /// With --validate: draw the runs' difficulty and game seconds into this SVG file.
    std::string reportPath;
    /// Worker processes for validation; 0: one per core.
    int workers = 0;
    /// This process is a validation worker (started by the validator itself).
    bool worker = false;

    // As parsed, before FinishFlags.
    std::string policyText;
    std::string rangeText;
    bool levelsGiven = false;
    bool seedsGiven = false;
};

/// Adds the flags, writing into `options` when the parser runs.
void AddFlags(CLI::App& cli, AutoplayOptions& options);
/// Checks and settles the parsed values; the reason (one line) when they make no sense.
std::optional<std::string> FinishFlags(AutoplayOptions& options);
/// What the bot is told for an --autoplay run.
BotOptions BotOptionsFor(const AutoplayOptions& options);

}  // namespace app::autoplay
