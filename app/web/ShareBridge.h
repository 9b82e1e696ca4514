#pragma once
// What the game tells the page about shared replays (web/share.js does the page's side): the
// link form of a level to share, and a shared replay's start, end or refusal. Each call returns
// at once; the page answers in its own time (the share sheet, the clipboard, the PLAY offer).

#include <string>

namespace app {

/// Hands `bytes` (LevelReplayLink's form of stored level `level`) to the page, which deflates
/// them into a link and shares or copies it.
void PageShareLink(const std::string& bytes, int level);
/// A shared replay of stored level `level` starts, recorded on a `width` x `height` pixel
/// canvas at `pointScale` pixels a CSS pixel: the page fits the canvas to that shape. The
/// player's stored files are not written from now on in this visit.
void PageSharedReplayStarts(int level, int width, int height, float pointScale);
/// The shared replay has played its last frame: the page offers PLAY.
void PageSharedReplayEnded();
/// The shared replay is refused: the page shows `line` to the player and drops the link from its
/// address, so a reload starts the game as this visit does.
void PageSharedReplayRefused(const std::string& line);
/// Shows the player one line over the game for a few seconds (a shared replay that is refused,
/// a level that cannot be shared).
void PageNotice(const std::string& line);

}  // namespace app
