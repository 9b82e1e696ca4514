/*
 * Stands in for an ad network by splitting each request from its outcome. A request appends a line
 * to `calls` and returns a short word, while outcomes travel through m_reporter, so Attach has to
 * come before Initialize, Show or a report. A slot per format keeps the last unit id and a ready
 * flag: Load stores the id, ReportLoaded raises the flag for full-screen formats, and Show uses it
 * up.
 */
#include "tests/game/support/FakeAdNetwork.h"

#include "services/ads/AdSdk.h"

namespace GameTest {

namespace {

using services::ads::AdError;
using services::ads::AdErrorCode;
using services::ads::AdFormat;

// The format comes before the unit id so that Count can narrow by prefix, from the call alone to
// call and format and then to one unit.
std::string Line(const char* call, AdFormat format, const std::string& unitId) {
    return std::string(call) + " " + services::ads::AdFormatName(format) + " " + unitId;
}

}  // namespace

FakeAdNetwork* FakeAdNetwork::Current() {
    return dynamic_cast<FakeAdNetwork*>(&services::ads::AdSdk::Network());
}

void FakeAdNetwork::Initialize(bool online) {
    calls.push_back(std::string("Initialize ") + (online ? "online" : "offline"));
    services::ads::SdkConfiguration configuration;
    // Initialization succeeds even when offline; only the online flag passed on tells the two
    // cases apart.
    configuration.isSuccessfullyInitialized = true;
    configuration.online = online;
    configuration.networkName = Name();
    m_reporter->Initialized(configuration);
}

std::string FakeAdNetwork::CreateBanner(const std::string& unitId, services::ads::BannerPosition position) {
    m_banner.unitId = unitId;
    calls.push_back(Line("CreateBanner", AdFormat::Banner, unitId) + " " +
                    services::ads::BannerPositionName(position));
    // A refused creation also clears the flag of an earlier banner, so HasBanner turns false
    // although m_banner already holds the new id.
    m_bannerCreated = !refuseBanner;
    return refuseBanner ? "refused" : "created";
}

std::string FakeAdNetwork::SetBannerBackgroundColor(const std::string& unitId, engine::Color color) {
    calls.push_back(Line("SetBannerBackgroundColor", AdFormat::Banner, unitId) +
                    (color == engine::Color::Black() ? " black" : " other"));
    return "set";
}

std::string FakeAdNetwork::ShowBanner(const std::string& unitId) {
    calls.push_back(Line("ShowBanner", AdFormat::Banner, unitId));
    return "shown";
}

std::string FakeAdNetwork::HideBanner(const std::string& unitId) {
    calls.push_back(Line("HideBanner", AdFormat::Banner, unitId));
    return "hidden";
}

std::string FakeAdNetwork::DestroyBanner(const std::string& unitId) {
    calls.push_back(Line("DestroyBanner", AdFormat::Banner, unitId));
    // Destroying some other unit is recorded but leaves the current banner in place.
    if (unitId == m_banner.unitId) m_bannerCreated = false;
    return "destroyed";
}

std::string FakeAdNetwork::Load(AdFormat format, const std::string& unitId) {
    // The id must be stored before ReportLoaded runs below, because the report reads it back from
    // the slot.
    SlotOf(format).unitId = unitId;
    calls.push_back(Line("Load", format, unitId));
    if (fillOnLoad) ReportLoaded(format);
    return "loading";
}

bool FakeAdNetwork::IsReady(AdFormat format, const std::string& unitId) const {
    const Slot& slot = SlotOf(format);
    return slot.ready && slot.unitId == unitId;
}

std::string FakeAdNetwork::Show(AdFormat format, const std::string& unitId) {
    calls.push_back(Line("Show", format, unitId));
    Slot& slot = SlotOf(format);
    if (!slot.ready) {
        m_reporter->DisplayFailed(format, unitId,
                                  AdError{AdErrorCode::FullscreenAdNotReady, "nothing loaded"}, Info(format));
        return "failed";
    }
    // One load serves one show: after Load and Show, a second Show without another load takes the
    // failure path above.
    slot.ready = false;
    m_reporter->Displayed(format, unitId, Info(format));
    return "showing";
}

std::string FakeAdNetwork::ShowMediationDebugger() {
    calls.push_back("ShowMediationDebugger");
    debuggerShown = true;
    return "shown";
}

int FakeAdNetwork::Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 tests only the start of the string. The prefix "Show" also counts
    // ShowBanner and ShowMediationDebugger lines; "Show " with the space counts only Show.
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void FakeAdNetwork::SetReady(AdFormat format, bool ready) {
    SlotOf(format).ready = ready;
}

FakeAdNetwork::Slot& FakeAdNetwork::SlotOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return m_banner;
        case AdFormat::Interstitial:
            return m_interstitial;
        case AdFormat::Rewarded:
            // Rewarded leaves the switch for the final return, which gives the function a result
            // on every path.
            break;
    }
    return m_rewarded;
}

const FakeAdNetwork::Slot& FakeAdNetwork::SlotOf(AdFormat format) const {
    // Casting const away is harmless here, as the other overload only picks a member and modifies
    // nothing.
    return const_cast<FakeAdNetwork*>(this)->SlotOf(format);
}

services::ads::AdInfo FakeAdNetwork::Info(AdFormat format) const {
    services::ads::AdInfo info;
    info.adUnitId = SlotOf(format).unitId;
    info.format = format;
    info.networkName = Name();
    return info;
}

void FakeAdNetwork::ReportLoaded(AdFormat format) {
    // A banner never turns ready through a load; HasBanner follows m_bannerCreated instead.
    if (format != AdFormat::Banner) SlotOf(format).ready = true;
    m_reporter->Loaded(format, SlotOf(format).unitId, Info(format));
}

void FakeAdNetwork::ReportLoadFailed(AdFormat format) {
    // Clearing the flag makes a Show after the failed load report FullscreenAdNotReady.
    SlotOf(format).ready = false;
    m_reporter->LoadFailed(format, SlotOf(format).unitId, AdError{AdErrorCode::NoFill, "no fill"});
}

void FakeAdNetwork::ReportDisplayFailed(AdFormat format) {
    m_reporter->DisplayFailed(format, SlotOf(format).unitId,
                              AdError{AdErrorCode::AdDisplayFailed, "display failed"}, Info(format));
}

void FakeAdNetwork::ReportHidden(AdFormat format) {
    m_reporter->Hidden(format, SlotOf(format).unitId, Info(format));
}

void FakeAdNetwork::ReportRevenue(AdFormat format) {
    m_reporter->RevenuePaid(format, SlotOf(format).unitId, Info(format));
}

void FakeAdNetwork::ReportClicked(AdFormat format) {
    m_reporter->Clicked(format, SlotOf(format).unitId, Info(format));
}

void FakeAdNetwork::ReportReward() {
    // Only the reward is reported; a test that also needs the ad to close calls ReportHidden
    // itself, in whichever order it wants to try.
    m_reporter->RewardReceived(m_rewarded.unitId, services::ads::AdReward{"reward", 1},
                               Info(AdFormat::Rewarded));
}

}  // namespace GameTest
