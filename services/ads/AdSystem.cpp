/*
 * Takes ad calls, turns away those that cannot work yet, hands the rest to the network backend and
 * traces the outcome the backend returns. A key is set first and InitializeSdk then fixes, once,
 * whether ads run online or offline; until that has happened, banner, load and show requests stop
 * here. A refused load or show goes to the same reporter that the backend was given at
 * construction. AfterUpdate moves the backend forward.
 */
#include "services/ads/AdSystem.h"

#include <utility>

#include "engine/core/Log.h"
#include "services/ads/AdTrace.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/config/AccountSettingsRules.h"

namespace services::ads {

namespace {

// Whatever is not Interstitial gets the rewarded name, here and in the two helpers below, so
// Banner would be traced as LoadRewardedAd.
const char* LoadCallName(AdFormat format) {
    return format == AdFormat::Interstitial ? "LoadInterstitial" : "LoadRewardedAd";
}
const char* ShowCallName(AdFormat format) {
    return format == AdFormat::Interstitial ? "ShowInterstitial" : "ShowRewardedAd";
}
const char* ReadyCallName(AdFormat format) {
    return format == AdFormat::Interstitial ? "IsInterstitialReady" : "IsRewardedAdReady";
}

// Describes an ad that was not loaded: unit, format and network are filled in and any other field
// keeps its default. Show needs it because DisplayFailed takes an AdInfo even when there is no ad.
AdInfo BareInfo(AdFormat format, const std::string& unitId, const std::string& network) {
    AdInfo info;
    info.adUnitId = unitId;
    info.format = format;
    info.networkName = network;
    return info;
}

}  // namespace

// The reporter is built from m_callbacks, so m_callbacks must stay declared before m_reporter in
// the class: members are initialised in declaration order, whatever order is written here.
AdSystem::AdSystem()
    : m_callbacks(std::make_shared<AdCallbacks>()),
      m_reporter(std::make_shared<const AdReporter>(m_callbacks)),
      m_network(MakeConfiguredNetwork()) {
    if (!m_network) {
        engine::Log::Error("ads: the configured network factory made nothing; using the local network");
        m_network = std::make_unique<LocalAdNetwork>();
    }
    // Must come after the fallback, so that whichever backend was kept gets the reporter.
    m_network->Attach(m_reporter);
}

// Members go in reverse order of declaration, so the backend is destroyed while this object still
// holds the reporter and the callbacks.
AdSystem::~AdSystem() = default;

void AdSystem::AfterUpdate() {
    m_network->Step();
}

void AdSystem::SetSdkKey(const std::string& sdkKey) {
    if (m_initialized) {
        engine::Log::Warning(
            "ads: SetSdkKey after InitializeSdk is ignored; the key counts from the next run");
        AdTrace::Call("SetSdkKey", "", "ignored: already initialised");
        return;
    }
    // The key is stored even when empty or malformed; the check below just picks the word for the
    // trace, and InitializeSdk checks again and decides.
    m_sdkKey = sdkKey;
    m_keySet = true;
    auto problem = config::AccountSettingsRules::CheckAdsSdkKey(sdkKey);
    AdTrace::Call("SetSdkKey", "", sdkKey.empty() ? "missing" : (problem ? "malformed" : "valid"));
}

void AdSystem::InitializeSdk() {
    if (m_initialized) {
        engine::Log::Warning("ads: InitializeSdk called twice; the second call is ignored");
        AdTrace::Call("InitializeSdk", "", "ignored: already initialised");
        return;
    }
    std::optional<std::string> problem;
    // A key that was never set and one set to empty text count the same. Such a run is online if
    // the backend serves without a key. A non-empty key is checked on every backend, so a
    // malformed one means offline even where no key at all would mean online.
    const bool keyless = !m_keySet || m_sdkKey.empty();
    if (keyless && !m_network->ServesWithoutSdkKey())
        problem = "no SDK key was set";
    else if (!keyless)
        problem = config::AccountSettingsRules::CheckAdsSdkKey(m_sdkKey);
    m_online = !problem;
    // Set for an offline start too: later calls then pass the initialised checks and reach the
    // backend, and neither a new key nor a second InitializeSdk changes the mode.
    m_initialized = true;
    if (m_online && keyless) {
        engine::Log::Info(
            "ads: SDK initialising on '{}', which serves its own house ads and needs no SDK key",
            m_network->Name());
    } else if (m_online) {
        engine::Log::Info("ads: SDK initialising on '{}'", m_network->Name());
    } else {
        engine::Log::Warning(
            "ads: SDK key unusable ({}); ads run offline and every load fails with NoNetwork", *problem);
    }
    AdTrace::Call("InitializeSdk", "", m_online ? "online" : "offline", {{"network", m_network->Name()}});
    m_network->Initialize(m_online);
}

// The id is tested first, so an empty id before InitializeSdk is traced as an empty id. No
// callback is raised here; CreateBanner adds its own.
bool AdSystem::CheckBannerCall(const char* call, const std::string& unitId) {
    if (unitId.empty()) {
        engine::Log::Error("ads: {} with an empty banner unit id is ignored", call);
        AdTrace::Call(call, unitId, "refused: empty unit id");
        return false;
    }
    if (!m_initialized) {
        engine::Log::Error("ads: {} for banner '{}' before InitializeSdk is ignored", call, unitId);
        AdTrace::Call(call, unitId, "refused: not initialised");
        return false;
    }
    return true;
}

bool AdSystem::CreateBanner(const std::string& unitId, BannerPosition position) {
    if (!CheckBannerCall("CreateBanner", unitId)) {
        // A refusal for coming too early is also reported as LoadFailed; one for an empty id ends
        // with the log and the trace.
        if (!unitId.empty())
            m_reporter->LoadFailed(AdFormat::Banner, unitId,
                                   {AdErrorCode::NotInitialized, "CreateBanner came before InitializeSdk"});
        return false;
    }
    std::string outcome = m_network->CreateBanner(unitId, position);
    AdTrace::Call("CreateBanner", unitId, outcome, {{"position", BannerPositionName(position)}});
    return m_network->HasBanner(unitId);
}

void AdSystem::SetBannerBackgroundColor(const std::string& unitId, engine::Color color) {
    if (!CheckBannerCall("SetBannerBackgroundColor", unitId)) return;
    std::string outcome = m_network->SetBannerBackgroundColor(unitId, color);
    AdTrace::Call("SetBannerBackgroundColor", unitId, outcome,
                  {{"color", {color.r, color.g, color.b, color.a}}});
}

void AdSystem::ShowBanner(const std::string& unitId) {
    if (!CheckBannerCall("ShowBanner", unitId)) return;
    // The backend runs while this argument is evaluated, so anything it traces during the call
    // comes out before this line.
    AdTrace::Call("ShowBanner", unitId, m_network->ShowBanner(unitId));
}

void AdSystem::HideBanner(const std::string& unitId) {
    if (!CheckBannerCall("HideBanner", unitId)) return;
    AdTrace::Call("HideBanner", unitId, m_network->HideBanner(unitId));
}

void AdSystem::DestroyBanner(const std::string& unitId) {
    if (!CheckBannerCall("DestroyBanner", unitId)) return;
    AdTrace::Call("DestroyBanner", unitId, m_network->DestroyBanner(unitId));
}

// Both refusals end in LoadFailed, so a caller waiting for a result gets one. Past the checks,
// reporting is left to the backend.
void AdSystem::Load(AdFormat format, const std::string& unitId) {
    const char* call = LoadCallName(format);
    if (unitId.empty()) {
        engine::Log::Error("ads: {} with an empty unit id", call);
        AdTrace::Call(call, unitId, "failed: empty unit id");
        m_reporter->LoadFailed(format, unitId, {AdErrorCode::InvalidAdUnitId, "the ad unit id is empty"});
        return;
    }
    if (!m_initialized) {
        engine::Log::Error("ads: {} for '{}' before InitializeSdk", call, unitId);
        AdTrace::Call(call, unitId, "failed: not initialised");
        m_reporter->LoadFailed(format, unitId,
                               {AdErrorCode::NotInitialized, "the load came before InitializeSdk"});
        return;
    }
    AdTrace::Call(call, unitId, m_network->Load(format, unitId));
}

bool AdSystem::IsReady(AdFormat format, const std::string& unitId) {
    // Short-circuits from left to right: before InitializeSdk, or with an empty id, the backend is
    // not asked and the answer is "not ready", with no error logged.
    bool ready = m_initialized && !unitId.empty() && m_network->IsReady(format, unitId);
    AdTrace::Call(ReadyCallName(format), unitId, ready ? "ready" : "not ready");
    return ready;
}

void AdSystem::Show(AdFormat format, const std::string& unitId) {
    const char* call = ShowCallName(format);
    if (unitId.empty() || !m_initialized) {
        // An empty id wins when both conditions hold, so an empty id shown before InitializeSdk
        // reports InvalidAdUnitId, the same precedence as in Load.
        AdError error = unitId.empty()
                            ? AdError{AdErrorCode::InvalidAdUnitId, "the ad unit id is empty"}
                            : AdError{AdErrorCode::NotInitialized, "the show came before InitializeSdk"};
        engine::Log::Error("ads: {} for '{}' refused: {}", call, unitId, error.message);
        AdTrace::Call(call, unitId, std::string("failed: ") + error.Name());
        m_reporter->DisplayFailed(format, unitId, error, BareInfo(format, unitId, m_network->Name()));
        return;
    }
    AdTrace::Call(call, unitId, m_network->Show(format, unitId));
}

void AdSystem::ShowMediationDebugger() {
    // Has no initialised check, so it reaches the backend even before InitializeSdk.
    AdTrace::Call("ShowMediationDebugger", "", m_network->ShowMediationDebugger());
}

}  // namespace services::ads
