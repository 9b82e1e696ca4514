/*
 * Turns each accepted backend report into a closure queued for the main thread, which writes the
 * trace line and then invokes the matching event. The report methods prepare everything up front:
 * they build the callback name, outcome and JSON fields, copy their arguments into a lambda and
 * hand it all to Deliver. When the closure runs, it locks the weak pointer to the callback set,
 * and a selector picks the event by format. That weak pointer is the reporter's only state.
 */
#include "services/ads/AdReporter.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "services/ads/AdTrace.h"

namespace services::ads {
namespace {

nlohmann::ordered_json ErrorFields(const AdError& error) {
    return {{"error", error.Name()}, {"code", error.Code()}, {"message", error.message}};
}

nlohmann::ordered_json InfoFields(const AdInfo& info) {
    nlohmann::ordered_json f{{"network", info.networkName}, {"creative", info.creativeId}};
    // Both revenue fields go in together or not at all. An ad not yet shown has revenue 0 and an
    // empty precision, so its trace entry holds just the network and the creative.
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
    // Everything is captured by value because the closure runs after the reporting call has
    // returned, when the caller's strings may be gone. The target stays weak, so a queued report
    // does not keep the callbacks alive.
    engine::MainThreadQueue::Post([target, name = std::move(name), unitId = std::move(unitId),
                                   outcome = std::move(outcome), extra = std::move(extra),
                                   raise = std::move(raise)] {
        // The lock keeps the callback set alive until the closure ends, even if a handler releases
        // the last other owner while its event is being invoked.
        std::shared_ptr<AdCallbacks> callbacks = target.lock();
        if (!callbacks) {
            engine::Log::Debug("ads: {} for unit '{}' dropped: the SDK it was meant for is gone", name,
                               unitId);
            return;
        }
        // Traced before raising, so the line is written even when a handler throws, and anything a
        // handler traces itself comes after it.
        AdTrace::Callback(name, unitId, outcome, extra);
        // An exception from game code ends here instead of escaping into the queue. The second
        // catch is needed because C++ can throw types that do not derive from std::exception.
        try {
            raise(*callbacks);
        } catch (const std::exception& e) {
            engine::Log::Error("ads: a handler of {} threw: {}", name, e.what());
        } catch (...) {
            engine::Log::Error("ads: a handler of {} threw an unknown exception", name);
        }
    });
}

// Rewarded with "load_failed" gives "rewarded.load_failed".
std::string CallbackName(AdFormat format, const char* what) {
    return std::string(AdFormatName(format)) + "." + what;
}

// True tells the caller to return at once. The refusal happens on the reporting thread, so a
// refused report gets a log line but no trace entry.
bool RefuseBanner(AdFormat format, const char* what, const std::string& unitId) {
    if (format != AdFormat::Banner) return false;
    engine::Log::Warning("ads: a banner has no '{}' callback (unit '{}'); report dropped", what, unitId);
    return true;
}

// The one place a format picks its set of callbacks: `pick` names the callback in a set (the same
// name in each), and the result is that callback of the format's set, or nullptr for a value no
// format has.
template <typename Pick>
auto EventOf(AdCallbacks& c, AdFormat format, Pick pick)
    -> std::remove_reference_t<decltype(pick(c.rewarded))>* {
    // The return type is worked out from the rewarded set, so the picked member must have the same
    // event type in all three sets.
    switch (format) {
        case AdFormat::Banner:
            return &pick(c.banner);
        case AdFormat::Interstitial:
            return &pick(c.interstitial);
        case AdFormat::Rewarded:
            return &pick(c.rewarded);
    }
    return nullptr;
}

// The same for the callbacks only full-screen formats have. A banner's report of one is refused
// before it is posted (RefuseBanner), so anything but an interstitial is the rewarded ad.
template <typename Pick>
auto FullscreenEventOf(AdCallbacks& c, AdFormat format, Pick pick)
    -> std::remove_reference_t<decltype(pick(c.rewarded))>* {
    // EventOf cannot serve here: its banner case would have to compile too, and BannerCallbacks
    // has none of these members.
    return format == AdFormat::Interstitial ? &pick(c.interstitial) : &pick(c.rewarded);
}

// A null event comes from a format value outside the enum's three; such a report is traced but
// reaches no handler.
template <typename Event, typename... Args>
void Raise(Event* event, const Args&... args) {
    if (event) event->Invoke(args...);
}

}  // namespace

AdReporter::AdReporter(std::weak_ptr<AdCallbacks> callbacks) : m_callbacks(std::move(callbacks)) {}

void AdReporter::Initialized(const SdkConfiguration& configuration) const {
    // Initialisation concerns no single unit, so the unit id is empty.
    Deliver(m_callbacks, "sdk.initialized", "", configuration.online ? "online" : "offline",
            {{"network", configuration.networkName}},
            [configuration](AdCallbacks& c) { c.sdk.onInitialized.Invoke(configuration); });
}

void AdReporter::Loaded(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    Deliver(m_callbacks, CallbackName(format, "loaded"), unitId, "loaded", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                // The picker must return by reference: EventOf takes the address of the result,
                // which has to be the event inside the set.
                Raise(EventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdLoaded; }),
                      unitId, info);
            });
}

void AdReporter::LoadFailed(AdFormat format, const std::string& unitId, const AdError& error) const {
    // For NoFill the outcome reads "failed: NoFill" and the code field is 204.
    Deliver(m_callbacks, CallbackName(format, "load_failed"), unitId, std::string("failed: ") + error.Name(),
            ErrorFields(error), [format, unitId, error](AdCallbacks& c) {
                Raise(EventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdLoadFailed; }),
                      unitId, error);
            });
}

void AdReporter::Displayed(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    // Must come before Deliver: FullscreenEventOf would send a banner's report to the rewarded
    // handlers.
    if (RefuseBanner(format, "displayed", unitId)) return;
    Deliver(m_callbacks, CallbackName(format, "displayed"), unitId, "displayed", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                Raise(FullscreenEventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdDisplayed; }),
                      unitId, info);
            });
}

void AdReporter::DisplayFailed(AdFormat format, const std::string& unitId, const AdError& error,
                               const AdInfo& info) const {
    if (RefuseBanner(format, "display failed", unitId)) return;
    // The trace gets only the error fields; the ad info travels in the lambda to the handlers.
    Deliver(m_callbacks, CallbackName(format, "display_failed"), unitId,
            std::string("failed: ") + error.Name(), ErrorFields(error),
            [format, unitId, error, info](AdCallbacks& c) {
                Raise(FullscreenEventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdDisplayFailed; }),
                      unitId, error, info);
            });
}

// Banners have this callback too, so nothing is refused and EventOf chooses among all three sets.
void AdReporter::Clicked(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    Deliver(m_callbacks, CallbackName(format, "clicked"), unitId, "clicked", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                Raise(EventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdClicked; }),
                      unitId, info);
            });
}

void AdReporter::Hidden(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    if (RefuseBanner(format, "hidden", unitId)) return;
    Deliver(m_callbacks, CallbackName(format, "hidden"), unitId, "hidden", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                Raise(FullscreenEventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdHidden; }),
                      unitId, info);
            });
}

void AdReporter::RevenuePaid(AdFormat format, const std::string& unitId, const AdInfo& info) const {
    // A report with revenue 0 is still raised, but its trace entry shows no amount.
    Deliver(m_callbacks, CallbackName(format, "revenue_paid"), unitId, "paid", InfoFields(info),
            [format, unitId, info](AdCallbacks& c) {
                Raise(EventOf(
                          c, format, [](auto& set) -> auto& { return set.onAdRevenuePaid; }),
                      unitId, info);
            });
}

// Takes no format because only the rewarded set has this event, so the name is fixed and no
// selector is needed.
void AdReporter::RewardReceived(const std::string& unitId, const AdReward& reward, const AdInfo& info) const {
    nlohmann::ordered_json extra = InfoFields(info);
    extra["label"] = reward.label;
    extra["amount"] = reward.amount;
    Deliver(m_callbacks, "rewarded.received_reward", unitId, "rewarded", extra,
            [unitId, reward, info](AdCallbacks& c) {
                c.rewarded.onAdReceivedReward.Invoke(unitId, reward, info);
            });
}

}  // namespace services::ads
