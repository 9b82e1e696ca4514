#pragma once
// Without a sound card, ALSA writes its own error lines straight to stderr while SDL probes it,
// before the mixer can say in one line that it plays without output. This sends ALSA's messages
// to the engine's debug log instead: a log capture still sees them, the terminal does not.

namespace engine {

class AlsaMessages {
public:
    /// Routes libasound's error messages to Log::Debug, when this process can load libasound
    /// (Linux desktops; elsewhere it does nothing). Call before SDL opens its audio subsystem;
    /// repeated calls are harmless. Main thread.
    static void RouteToDebugLog();
};

}  // namespace engine
