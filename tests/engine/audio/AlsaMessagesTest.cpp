// ALSA's own error lines go to the debug log, not the terminal: with no sound card a newcomer
// sees only the mixer's one-line warning.

#include "engine/audio/AlsaMessages.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);

TEST(AlsaMessages, AnAlsaErrorReachesTheDebugLogAndNotStderr) {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) GTEST_SKIP() << "no libasound on this machine";
    // libasound reports through this variable; it points at a stderr printer until it is routed.
    auto* reporter = static_cast<AlsaErrorHandler*>(dlsym(library, "snd_lib_error"));
    ASSERT_NE(reporter, nullptr);

    engine::AlsaMessages::RouteToDebugLog();
    engine::AlsaMessages::RouteToDebugLog();  // a second call changes nothing
    engine::LogCapture log;
    testing::internal::CaptureStderr();
    (*reporter)("confmisc.c", 855, "parse_card", 0, "cannot find card '%d'", 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(log.Contains("ALSA confmisc.c:855 (parse_card): cannot find card '0'")) << log.Text();
    dlclose(library);
}

}  // namespace
