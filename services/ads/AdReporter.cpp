/*
 * Turns each backend report into a task on the main-thread queue. A report method builds the
 * callback name, the outcome text and the JSON fields for the trace, and packs the matching event
 * call into a lambda. Deliver posts all of it; when the task runs, it locks the callback set,
 * writes the trace line and then calls the lambda. Since the set is held weakly, a report still
 * queued when the set is destroyed is logged and dropped.
 */
#include "services/ads/AdReporter.h"

#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "services/ads/AdTrace.h"

namespace services::ads {
namespace {

// Every inner pair starts with a string, so nlohmann builds an object and not an array. A no-fill
// error gives error "NoFill", code 204 and the message.
nlohmann::ordered_json ErrorFields(const AdError& error) {
    return {{"error", error.Name()}, {"code", error.Code()}, {"message", error.message}};
}

// These are trace fields only; handlers receive the full AdInfo.
nlohmann::ordered_json InfoFields(const AdInfo& info) {
    nlohmann::ordered_json f{{"network", info.networkName}, {"creative", info.creativeId}};
    // Zero revenue means the ad has not been shown yet, so both money fields are left out of the
    // trace instead of being written as 0 with an empty precision.
    if (info.revenue > 0) {
        f["revenue_usd"] = info.revenue;
        f["precision"] = info.revenuePrecision;
    }
    return f;
}

// Posts one callback to the main thread. The trace line is written when it is raised, so the
// trace shows callbacks in the order game code saw them.
void Deliver(const std::weak_ptr<AdCallbacks>& target, std::string name, std::string unitId,
             std::string outcome, nlohmann::ordered_json extra, std::function<void(AdCallbacks&)> raise) {
    // The task runs after the report method has returned, so it owns its strings, JSON and lambda.
    // The target is captured as a weak pointer: a waiting report must not keep the callback set
    // alive.
    engine::MainThreadQueue::Post([target, name = std::move(name), unitId = std::move(unitId),
                                   outcome = std::move(outcome), extra = std::move(extra),
                                   raise = std::move(raise)] {
        // The shared pointer lasts until the task ends, so the set cannot be destroyed under a
        // handler that is still running, even if that handler releases the last other owner.
        std::shared_ptr<AdCallbacks> callbacks = target.lock();
        if (!callbacks) {
            engine::Log::Debug("ads: {} for unit '{}' dropped: the SDK it was meant for is gone", name,
                               unitId);
            return;
        }
        // Written before the handlers run, so the line is there even when one throws, and it
        // precedes the trace of SDK calls they make.
        AdTrace::Callback(name, unitId, outcome, extra);
        // An exception from game code ends here as a log line instead of passing into the queue
        // that runs the task.
        try {
            raise(*callbacks);
        } catch (const std::exception& e) {
            engine::Log::Error("ads: a handler of {} threw: {}", name, e.what());
        } catch (...) {
            engine::Log::Error("ads: a handler of {} threw an unknown exception", name);
        }
    });
}

// Joins format and event: Rewarded with "hidden" gives "rewarded.hidden".
std::string CallbackName(AdFormat format, const char* what) {
    return std::string(AdFormatName(format)) + "." + what;
}

// Returns true when the report must be dropped. Callers test it before Deliver, so a refused
// report leaves a warning but no trace line and no queued task.
bool RefuseBanner(AdFormat format, const char* what, const std::string& unitId) {
    if (format != AdFormat::Banner) return false;
    engine::Log::Warning("ads: a banner has no '{}' callback (unit '{}'); report dropped", what, unitId);
    return true;
}

}  // namespace

// Takes no ownership; whoever holds the shared pointer decides how long reports are delivered.
AdReporter::AdReporter(std::weak_ptr<AdCallbacks> callbacks) : m_callbacks(std::move(callbacks)) {}

void AdReporter::Initialized(const SdkConfiguration& configuration) const {
    // Initialisation concerns no single unit, so the unit id is empty. The configuration is copied
    // into the lambda because the caller's object may be gone when it runs.
    Deliver(m_callbacks, "sdk.initialized", "", configuration.online ? "online" : "offline",
            {{"network", configuration.networkName}},
            [configuration](AdCallbacks& c) { c.sdk.onInitialized.Invoke(configuration); });
}

void AdReporter::Loaded(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    Deliver(m_callbacks, CallbackName(format, "loaded"), unitId, "loaded", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                // The format picks the callback group. All three formats can load, so none is
                // refused here.
                switch (format) {
                    case AdFormat::Banner:
                        c.banner.onAdLoaded.Invoke(unitId, info);
                        break;
                    case AdFormat::Interstitial:
                        c.interstitial.onAdLoaded.Invoke(unitId, info);
                        break;
                    case AdFormat::Rewarded:
                        c.rewarded.onAdLoaded.Invoke(unitId, info);
                        break;
                }
            });
}

void AdReporter::LoadFailed(AdFormat format, const std::string& unitId, const AdError& error) const {
    // The error name is in the outcome and again in the fields, where the number and message join
    // it.
    Deliver(m_callbacks, CallbackName(format, "load_failed"), unitId, std::string("failed: ") + error.Name(),
            ErrorFields(error), [format, unitId, error](AdCallbacks& c) {
                switch (format) {
                    case AdFormat::Banner:
                        c.banner.onAdLoadFailed.Invoke(unitId, error);
                        break;
                    case AdFormat::Interstitial:
                        c.interstitial.onAdLoadFailed.Invoke(unitId, error);
                        break;
                    case AdFormat::Rewarded:
                        c.rewarded.onAdLoadFailed.Invoke(unitId, error);
                        break;
                }
            });
}

void AdReporter::Displayed(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    if (RefuseBanner(format, "displayed", unitId)) return;
    Deliver(m_callbacks, CallbackName(format, "displayed"), unitId, "displayed", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                // Banners were refused above, so the else branch means Rewarded. A further
                // full-screen format would land there too unless this test is extended.
                if (format == AdFormat::Interstitial)
                    c.interstitial.onAdDisplayed.Invoke(unitId, info);
                else
                    c.rewarded.onAdDisplayed.Invoke(unitId, info);
            });
}

void AdReporter::DisplayFailed(AdFormat format, const std::string& unitId, const AdError& error,
                               const AdInfo& info) const {
    // Refused before anything is built, as BannerCallbacks has no event for a failed display.
    if (RefuseBanner(format, "display failed", unitId)) return;
    Deliver(m_callbacks, CallbackName(format, "display_failed"), unitId,
            std::string("failed: ") + error.Name(), ErrorFields(error),
            [format, unitId, error, info](AdCallbacks& c) {
                // The handler gets the error and the ad's info, while the trace line carries the
                // error fields alone.
                if (format == AdFormat::Interstitial)
                    c.interstitial.onAdDisplayFailed.Invoke(unitId, error, info);
                else
                    c.rewarded.onAdDisplayFailed.Invoke(unitId, error, info);
            });
}

void AdReporter::Clicked(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    Deliver(m_callbacks, CallbackName(format, "clicked"), unitId, "clicked", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                // Clicks exist for banners too, hence a full switch and no RefuseBanner call.
                switch (format) {
                    case AdFormat::Banner:
                        c.banner.onAdClicked.Invoke(unitId, info);
                        break;
                    case AdFormat::Interstitial:
                        c.interstitial.onAdClicked.Invoke(unitId, info);
                        break;
                    case AdFormat::Rewarded:
                        c.rewarded.onAdClicked.Invoke(unitId, info);
                        break;
                }
            });
}

void AdReporter::Hidden(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    // Must come before Deliver: in the lambda below, a banner would take the else branch and raise
    // the rewarded event.
    if (RefuseBanner(format, "hidden", unitId)) return;
    Deliver(m_callbacks, CallbackName(format, "hidden"), unitId, "hidden", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                if (format == AdFormat::Interstitial)
                    c.interstitial.onAdHidden.Invoke(unitId, info);
                else
                    c.rewarded.onAdHidden.Invoke(unitId, info);
            });
}

void AdReporter::RevenuePaid(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    Deliver(m_callbacks, CallbackName(format, "revenue_paid"), unitId, "paid", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                // The info goes to the handler unchanged, even with zero revenue; only the traced
                // fields depend on the amount.
                switch (format) {
                    case AdFormat::Banner:
                        c.banner.onAdRevenuePaid.Invoke(unitId, info);
                        break;
                    case AdFormat::Interstitial:
                        c.interstitial.onAdRevenuePaid.Invoke(unitId, info);
                        break;
                    case AdFormat::Rewarded:
                        c.rewarded.onAdRevenuePaid.Invoke(unitId, info);
                        break;
                }
            });
}

// Takes no format because only rewarded ads grant anything, so the callback name is written out in
// full.
void AdReporter::RewardReceived(const std::string& unitId, const AdReward& reward, const AdInfo& info) const {
    nlohmann::ordered_json extra = InfoFields(info);
    // The reward's label and amount are added after the ad's own fields, so one trace line shows
    // both what was granted and which creative granted it.
    extra["label"] = reward.label;
    extra["amount"] = reward.amount;
    Deliver(m_callbacks, "rewarded.received_reward", unitId, "rewarded", extra,
            [unitId, reward, info](AdCallbacks& c) {
                c.rewarded.onAdReceivedReward.Invoke(unitId, reward, info);
            });
}

}  // namespace services::ads
