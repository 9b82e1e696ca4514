/*
 * Plays the part of an ad provider on this machine: it simulates loads, keeps one record per
 * format and unit id, and drives the banner strips, the full-screen ad and the debugger panel.
 * Requests such as CreateBanner, Load and Show change a unit's state at once and return a short
 * text, while load answers, banner refreshes and countdowns advance in Step, meant to run once a
 * frame. Outcomes go to the attached reporter, so Attach belongs before Initialize, and Initialize
 * before the first load. One full-screen ad at most is on screen, held in m_showing, which the
 * overlay's button handlers read when tapped.
 */
#include "services/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "services/ads/AdTrace.h"
#include "services/ads/BannerStrip.h"
#include "services/ads/FullscreenAdOverlay.h"
#include "services/ads/MediationDebuggerOverlay.h"

namespace services::ads {
namespace {

// A load or countdown is due within a microsecond of its time, so float dust in the clock never
// costs a frame.
constexpr double kTimeSlack = 1e-6;

const char* FailName(config::LocalAdFailure fail) {
    switch (fail) {
        case config::LocalAdFailure::None:
            return "none";
        case config::LocalAdFailure::Load:
            return "load";
        case config::LocalAdFailure::Display:
            return "display";
    }
    return "none";
}

// Walks the table of numeric settings through member pointers, so a number added to
// kLocalAdNumbers is checked here without further code. Each bad value is replaced on its own and
// the good ones beside it are kept. The fail setting is not a number and passes through unchanged.
config::LocalAdSettings Checked(const config::LocalAdSettings& in) {
    config::LocalAdSettings out = in;
    const config::LocalAdSettings defaults;
    for (const config::LocalAdNumber& number : config::kLocalAdNumbers) {
        double& value = out.*number.field;
        if (number.Accepts(value)) continue;
        engine::Log::Warning("ads: local network {} = {} is out of range ({}); using {}", number.key, value,
                             number.expected, defaults.*number.field);
        value = defaults.*number.field;
    }
    return out;
}

double RevenueOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return LocalAdNetwork::kBannerRevenueUsd;
        case AdFormat::Interstitial:
            return LocalAdNetwork::kInterstitialRevenueUsd;
        case AdFormat::Rewarded:
            return LocalAdNetwork::kRewardedRevenueUsd;
    }
    return 0;
}

// Rounds to a whole percent for logs and the debugger: 0.25 reads "25%", and 0.004 reads "0%"
// although such a rate can still fill now and then.
std::string Percent(double rate) {
    return fmt::format("{:.0f}%", rate * 100.0);
}

}  // namespace

LocalAdNetwork::LocalAdNetwork(const config::LocalAdSettings& settings, Account account)
    : m_settings(Checked(settings)), m_account(account) {}

// Defined here rather than in the header because the overlay classes are only forward-declared
// there, and a unique_ptr needs the complete type to delete its object.
LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::Attach(std::shared_ptr<const AdReporter> reporter) {
    m_reporter = std::move(reporter);
}

// Being offline still counts as a successful initialization; it shows up later, when each load
// fails with NoNetwork. The same happens to loads requested before this call, since m_online
// starts out false.
void LocalAdNetwork::Initialize(bool online) {
    m_initialized = true;
    m_online = online;
    engine::Log::Info("ads: local house-ad network {} (fill rate {}, latency {} s, fail: {})",
                      online ? "online" : "offline", Percent(m_settings.fillRate),
                      m_settings.loadLatencySeconds, FailName(m_settings.fail));
    SdkConfiguration configuration;
    configuration.isSuccessfullyInitialized = true;
    configuration.online = online;
    configuration.networkName = kNetworkName;
    // Without a reporter attached by now this report is dropped, not kept for later.
    if (m_reporter) m_reporter->Initialized(configuration);
}

// ---------------------------------------------------------------- units

LocalAdNetwork::Unit& LocalAdNetwork::UnitFor(AdFormat format, const std::string& unitId) {
    for (auto& u : m_units)
        if (u->format == format && u->unitId == unitId) return *u;
    // Units live on the heap and are not removed while the network exists, so a reference returned
    // here stays good when the vector grows. A destroyed banner keeps its record, and with it its
    // counts and background colour.
    auto unit = std::make_unique<Unit>();
    unit->unitId = unitId;
    unit->format = format;
    unit->isBanner = format == AdFormat::Banner;
    m_units.push_back(std::move(unit));
    return *m_units.back();
}

LocalAdNetwork::Unit* LocalAdNetwork::FindUnit(AdFormat format, const std::string& unitId) {
    for (auto& u : m_units)
        if (u->format == format && u->unitId == unitId) return u.get();
    return nullptr;
}

const LocalAdNetwork::Unit* LocalAdNetwork::FindUnit(AdFormat format, const std::string& unitId) const {
    for (const auto& u : m_units)
        if (u->format == format && u->unitId == unitId) return u.get();
    return nullptr;
}

AdInfo LocalAdNetwork::NewAd(AdFormat format, const std::string& unitId) {
    AdInfo info;
    info.adUnitId = unitId;
    info.format = format;
    info.networkName = kNetworkName;
    // The serial is shared by all formats and units and rises before use, so the first ad filled
    // ends in 1 and no two ads of this network carry the same creative id.
    info.creativeId = fmt::format("house-{}-{}", AdFormatName(format), ++m_creativeSerial);
    return info;
}

// Shared by full-screen loads, new banners and banner refreshes. Callers make sure no load is
// pending, because starting again would overwrite the planned answer and its time.
void LocalAdNetwork::StartLoad(Unit& unit) {
    unit.load = LoadState::Loading;
    unit.answerAt = engine::Time::UnscaledNow() + m_settings.loadLatencySeconds;
    unit.requestFrame = engine::Time::FrameCount();
    ++unit.loadsRequested;
    // How the load ends is drawn now, so the shared random sequence does not depend on the
    // frame the answer falls on.
    unit.failure.reset();
    // The connection is tested first, then the injected failure, then the fill rate, so a random
    // number is drawn only when chance really decides. As the result is stored, a later Initialize
    // does not change a load already on its way.
    if (!m_online) {
        unit.failure = AdError{AdErrorCode::NoNetwork, "no network: the SDK key is missing or malformed"};
    } else if (m_settings.fail == config::LocalAdFailure::Load) {
        unit.failure = AdError{AdErrorCode::AdLoadFailed, "load failure injected by [ads.local] fail = load"};
    } else {
        bool fills = m_settings.fillRate >= 1.0;
        if (m_settings.fillRate > 0.0 && m_settings.fillRate < 1.0) {
            fills = engine::Random::Chance(m_settings.fillRate);
        }
        if (!fills) unit.failure = AdError{AdErrorCode::NoFill, "the local network had no ad to offer"};
    }
}

// Turns the stored outcome into the unit's new state and reports it. For full-screen ads that is
// all, and a failed one waits for another Load call; a banner also plans its own next load here.
void LocalAdNetwork::AnswerLoad(Unit& unit) {
    if (unit.failure) {
        unit.load = LoadState::Failed;
        unit.lastError = *unit.failure;
        if (m_reporter) m_reporter->LoadFailed(unit.format, unit.unitId, unit.lastError);
    } else {
        unit.load = LoadState::Ready;
        // The ad is replaced only on success. While a banner refresh is pending or has failed,
        // unit.ad still describes the creative in the strip, so clicks are reported against the
        // right ad.
        unit.ad = NewAd(unit.format, unit.unitId);
        ++unit.loadsFilled;
        if (m_reporter) m_reporter->Loaded(unit.format, unit.unitId, unit.ad);
    }
    unit.failure.reset();
    if (!unit.isBanner) return;

    double now = engine::Time::UnscaledNow();
    if (unit.load == LoadState::Ready) {
        unit.hasCreative = true;
        unit.impressionPaid = false;
        unit.retryDelay = kBannerRetryMinSeconds;
        // A creative that arrives while the banner is hidden gets no refresh time; ShowBanner
        // starts the 30 seconds when the banner is first seen.
        unit.nextLoadAt = unit.visible ? now + kBannerRefreshSeconds : -1;
        RefreshBannerView(unit);
        // A hidden banner has earned nothing yet, so its payment is left to ShowBanner.
        if (unit.visible) PayBannerImpression(unit);
    } else {
        // A failed refresh keeps the creative already shown, as real banners do.
        unit.nextLoadAt = now + unit.retryDelay;
        // The wait just used is doubled for the next failure: failures in a row wait 5, 10, 20,
        // 40, then 60 seconds and stay at 60. A filled load sets it back to 5.
        unit.retryDelay = std::min(unit.retryDelay * 2.0, kBannerRetryMaxSeconds);
    }
}

// ---------------------------------------------------------------- banner

std::string LocalAdNetwork::CreateBanner(const std::string& unitId, BannerPosition position) {
    Unit& unit = UnitFor(AdFormat::Banner, unitId);
    // A second create is ignored even if it asks for another position; the banner has to be
    // destroyed first to move it.
    if (unit.created) return "ignored: already created";
    unit.created = true;
    unit.visible = false;
    unit.position = position;
    unit.hasCreative = false;
    unit.retryDelay = kBannerRetryMinSeconds;
    // The tap handler outlives this call, so it captures its own copy of the id instead of the
    // caller's reference.
    std::string id = unitId;
    unit.strip =
        std::make_unique<BannerStrip>(unitId, position, kBannerSortOrder, [this, id] { ClickBanner(id); });
    unit.strip->SetBackground(unit.background);
    // Loading starts while the banner is still hidden, so a creative may already be in place when
    // ShowBanner is called.
    StartLoad(unit);
    return "loading";
}

std::string LocalAdNetwork::SetBannerBackgroundColor(const std::string& unitId, engine::Color color) {
    Unit* unit = FindUnit(AdFormat::Banner, unitId);
    if (!unit || !unit->created) {
        engine::Log::Warning("ads: SetBannerBackgroundColor for '{}', which has no banner; create it first",
                             unitId);
        return "ignored: no banner";
    }
    // Kept on the unit as well as the strip, so a banner destroyed and created again starts with
    // the same colour.
    unit->background = color;
    if (unit->strip) unit->strip->SetBackground(color);
    return "set";
}

std::string LocalAdNetwork::ShowBanner(const std::string& unitId) {
    Unit* unit = FindUnit(AdFormat::Banner, unitId);
    if (!unit || !unit->created) {
        engine::Log::Warning("ads: ShowBanner for '{}', which has no banner; create it first", unitId);
        return "ignored: no banner";
    }
    if (unit->visible) return "already shown";
    unit->visible = true;
    if (unit->strip) unit->strip->SetVisible(true);
    if (unit->hasCreative) {
        // Each creative pays once. Hiding and showing the same creative again does not report
        // revenue a second time; a refresh clears the flag.
        if (!unit->impressionPaid) PayBannerImpression(*unit);
        // Starts the refresh clock only if none is planned. A load in progress plans its own when
        // it answers, and a time set before the banner was hidden is kept.
        if (unit->load != LoadState::Loading && unit->nextLoadAt < 0)
            unit->nextLoadAt = engine::Time::UnscaledNow() + kBannerRefreshSeconds;
    }
    return "shown";
}

std::string LocalAdNetwork::HideBanner(const std::string& unitId) {
    Unit* unit = FindUnit(AdFormat::Banner, unitId);
    if (!unit || !unit->created) {
        engine::Log::Warning("ads: HideBanner for '{}', which has no banner", unitId);
        return "ignored: no banner";
    }
    if (!unit->visible) return "already hidden";
    unit->visible = false;
    if (unit->strip) unit->strip->SetVisible(false);
    return "hidden";
}

bool LocalAdNetwork::HasBanner(const std::string& unitId) const {
    const Unit* unit = FindUnit(AdFormat::Banner, unitId);
    return unit && unit->created;
}

std::string LocalAdNetwork::DestroyBanner(const std::string& unitId) {
    Unit* unit = FindUnit(AdFormat::Banner, unitId);
    if (!unit || !unit->created) return "ignored: no banner";
    unit->created = false;
    unit->visible = false;
    unit->hasCreative = false;
    // Step answers only units that are Loading, so going back to Idle is what cancels the pending
    // load. No failure is reported for it.
    unit->load = LoadState::Idle;  // a load on its way is dropped when it would answer
    unit->nextLoadAt = -1;
    unit->strip.reset();
    return "destroyed";
}

// The flag is set before the report, and the revenue is written into unit.ad, so later click
// reports for this creative carry it too.
void LocalAdNetwork::PayBannerImpression(Unit& unit) {
    unit.impressionPaid = true;
    ++unit.shows;
    unit.ad.revenue = kBannerRevenueUsd;
    unit.ad.revenuePrecision = "exact";
    if (m_reporter) m_reporter->RevenuePaid(AdFormat::Banner, unit.unitId, unit.ad);
}

void LocalAdNetwork::RefreshBannerView(Unit& unit) {
    if (!unit.strip) return;
    unit.strip->SetCreative(unit.hasCreative ? "Slowshot: play the next level!" : "");
}

void LocalAdNetwork::StepBanner(Unit& unit, double now) {
    // The strip is stepped before the early returns, so it gets its frame even while a load is
    // pending or no refresh is planned.
    if (unit.strip) unit.strip->Step();
    if (!unit.created || unit.load == LoadState::Loading || unit.nextLoadAt < 0) return;
    if (now + kTimeSlack < unit.nextLoadAt) return;
    // Retries after a failure go on hidden or not; refreshes wait until the banner is seen.
    if (unit.load == LoadState::Ready && !unit.visible) return;
    unit.nextLoadAt = -1;
    StartLoad(unit);
}

void LocalAdNetwork::ClickBanner(const std::string& unitId) {
    const Unit* unit = FindUnit(AdFormat::Banner, unitId);
    // A tap counts only on a visible banner holding a creative, so an empty strip produces neither
    // a trace nor a click report.
    if (!unit || !unit->created || !unit->visible || !unit->hasCreative) return;
    AdTrace::Action("banner_tap", unitId, "clicked");
    if (m_reporter) m_reporter->Clicked(AdFormat::Banner, unitId, unit->ad);
}

// ---------------------------------------------------------------- full-screen ads

std::string LocalAdNetwork::Load(AdFormat format, const std::string& unitId) {
    if (format == AdFormat::Banner) return "ignored: banners load themselves";
    Unit& unit = UnitFor(format, unitId);
    if (unit.load == LoadState::Loading) return "ignored: already loading";
    if (unit.load == LoadState::Ready) return "ignored: already loaded";
    StartLoad(unit);
    return "loading";
}

bool LocalAdNetwork::IsReady(AdFormat format, const std::string& unitId) const {
    const Unit* unit = FindUnit(format, unitId);
    return unit && !unit->isBanner && unit->load == LoadState::Ready;
}

std::string LocalAdNetwork::Show(AdFormat format, const std::string& unitId) {
    if (format == AdFormat::Banner) return "ignored: use ShowBanner";
    Unit& unit = UnitFor(format, unitId);
    // Taken before the unit's state changes, so a display failure can name the loaded creative.
    // When nothing is loaded, the report carries only the unit id, format and network name.
    AdInfo info = unit.load == LoadState::Ready ? unit.ad : AdInfo{unitId, format, kNetworkName, "", 0.0, ""};
    auto fail = [&](AdErrorCode code, const std::string& message) {
        unit.lastError = AdError{code, message};
        if (m_reporter) m_reporter->DisplayFailed(format, unitId, unit.lastError, info);
        return std::string("failed: ") + AdErrorCodeName(code);
    };
    // Checked before the loaded ad is used up, so an ad refused because another one is on screen
    // stays Ready for a later Show.
    if (m_showing)
        return fail(AdErrorCode::FullscreenAdAlreadyShowing, "another full-screen ad is on screen");
    if (unit.load != LoadState::Ready)
        return fail(AdErrorCode::FullscreenAdNotReady, "no ad of this unit is loaded");
    // The loaded ad is used up either way: a real network drops an ad that failed to show.
    unit.load = LoadState::Idle;
    if (m_settings.fail == config::LocalAdFailure::Display)
        return fail(AdErrorCode::AdDisplayFailed, "display failure injected by [ads.local] fail = display");

    ++unit.shows;
    Showing showing;
    showing.format = format;
    showing.unitId = unitId;
    showing.ad = unit.ad;
    showing.ad.revenue = RevenueOf(format);
    showing.ad.revenuePrecision = "exact";
    showing.startedAt = engine::Time::UnscaledNow();
    showing.countdown = format == AdFormat::Rewarded ? m_settings.rewardedCountdownSeconds
                                                     : m_settings.interstitialCountdownSeconds;
    m_showing = showing;
    // The overlay is built on the first show and reused. Its handlers hold no ad of their own and
    // act on whatever m_showing contains at the time of the tap.
    if (!m_fullscreen) {
        FullscreenAdOverlay::Handlers handlers;
        handlers.onClose = [this] { CloseFullscreen(false); };
        handlers.onSkip = [this] { CloseFullscreen(true); };
        handlers.onCreativeClick = [this] { ClickFullscreen(); };
        m_fullscreen = std::make_unique<FullscreenAdOverlay>(kFullscreenSortOrder, std::move(handlers));
    }
    m_fullscreen->Open(format, showing.countdown);
    if (m_reporter) {
        m_reporter->Displayed(format, unitId, m_showing->ad);
        m_reporter->RevenuePaid(format, unitId, m_showing->ad);
    }
    return "showing";
}

void LocalAdNetwork::StepFullscreen(double now) {
    if (!m_showing) return;
    Showing& s = *m_showing;
    // Time left is worked out from the start time rather than summed up by frame, so uneven frames
    // add no drift: a 5 second countdown started at 100 has 3 seconds left at 102 and stops at 0
    // from 105 on.
    double left = std::max(0.0, s.countdown - (now - s.startedAt));
    // countdownDone makes this branch run once per ad, so the reward is granted and reported a
    // single time however often this method is called.
    if (!s.countdownDone && left <= kTimeSlack) {
        left = 0;
        s.countdownDone = true;
        if (s.format == AdFormat::Rewarded) {
            s.rewardGranted = true;
            if (m_reporter) m_reporter->RewardReceived(s.unitId, AdReward{kRewardLabel, kRewardAmount}, s.ad);
        }
    }
    if (m_fullscreen) m_fullscreen->SetCountdown(s.countdownDone ? 0.0 : left);
}

void LocalAdNetwork::CloseFullscreen(bool skipped) {
    if (!m_showing) return;
    // A countdown that ran out since the last frame counts: the player sat through it.
    StepFullscreen(engine::Time::UnscaledNow());
    // Copied because the reset below destroys the original. The state is cleared before Hidden is
    // reported, so at that moment no full-screen ad counts as showing.
    Showing s = *m_showing;
    m_showing.reset();
    if (m_fullscreen) m_fullscreen->Close();
    const char* outcome = s.format != AdFormat::Rewarded
                              ? "closed"
                              : (s.rewardGranted ? "closed after reward" : "skipped, no reward");
    // A skip tapped just as the countdown ends is traced as "close" with the reward, because the
    // step above has already set countdownDone.
    AdTrace::Action(skipped && !s.countdownDone ? "skip" : "close", s.unitId, outcome);
    if (m_reporter) m_reporter->Hidden(s.format, s.unitId, s.ad);
}

void LocalAdNetwork::ClickFullscreen() {
    if (!m_showing) return;
    AdTrace::Action("creative_tap", m_showing->unitId, "clicked");
    if (m_reporter) m_reporter->Clicked(m_showing->format, m_showing->unitId, m_showing->ad);
}

// ---------------------------------------------------------------- Back

bool LocalAdNetwork::Back() {
    // The debugger is asked first because it is drawn over the full-screen ad (32000 against
    // 31000), so one press closes only the upper layer.
    if (IsMediationDebuggerShown()) {
        CloseDebugger();
        return true;
    }
    if (!m_showing || !m_fullscreen) return false;
    if (m_fullscreen->CloseButtonRect())
        CloseFullscreen(false);
    else if (m_fullscreen->SkipButtonRect())
        CloseFullscreen(true);
    return true;
}

int LocalAdNetwork::BackLayers() const {
    return (IsMediationDebuggerShown() ? 1 : 0) + (m_showing && m_fullscreen ? 1 : 0);
}

// ---------------------------------------------------------------- debugger

std::string LocalAdNetwork::ShowMediationDebugger() {
    if (!m_debugger)
        m_debugger =
            std::make_unique<MediationDebuggerOverlay>(kDebuggerSortOrder, [this] { CloseDebugger(); });
    if (m_debugger->IsOpen()) return "already shown";
    m_debugger->Open();
    // Comes after Open because a panel that is not held only stores its lines and leaves its rows
    // alone.
    m_debugger->SetLines(MediationDebuggerLines());
    return "shown";
}

void LocalAdNetwork::CloseDebugger() {
    if (!m_debugger || !m_debugger->IsOpen()) return;
    m_debugger->Close();
    AdTrace::Action("debugger_close", "", "closed");
}

void LocalAdNetwork::RefreshDebugger() {
    if (m_debugger && m_debugger->IsOpen()) m_debugger->SetLines(MediationDebuggerLines());
}

std::string LocalAdNetwork::StateText(const Unit& unit) const {
    if (unit.isBanner) {
        if (!unit.created) return unit.loadsRequested > 0 ? "destroyed" : "not created";
        std::string state = unit.hasCreative ? (unit.visible ? "on screen" : "loaded, hidden")
                                             : (unit.visible ? "shown, empty" : "hidden, empty");
        if (unit.load == LoadState::Loading)
            state += ", loading";
        else if (unit.load == LoadState::Failed)
            state += std::string(", failed: ") + unit.lastError.Name();
        return state;
    }
    // Tested before the load state, since Show sets the unit to Idle and the ad on screen would
    // otherwise read "idle".
    if (m_showing && m_showing->format == unit.format && m_showing->unitId == unit.unitId) {
        return unit.load == LoadState::Loading ? "showing, loading the next" : "showing";
    }
    switch (unit.load) {
        case LoadState::Idle:
            return "idle";
        case LoadState::Loading:
            return "loading";
        case LoadState::Ready:
            return "ready";
        case LoadState::Failed:
            return std::string("failed: ") + unit.lastError.Name();
    }
    return "idle";
}

std::vector<AdUnitStatus> LocalAdNetwork::Units() const {
    std::vector<AdUnitStatus> out;
    out.reserve(m_units.size());
    for (const auto& u : m_units) {
        out.push_back({u->unitId, u->format, StateText(*u), u->loadsRequested, u->loadsFilled, u->shows});
    }
    return out;
}

std::vector<std::string> LocalAdNetwork::MediationDebuggerLines() const {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("Network: {}", kNetworkName));
    if (!m_initialized)
        lines.push_back("SDK: not initialised");
    else
        lines.push_back(m_online ? "SDK: initialised, online"
                                 : "SDK: initialised, OFFLINE (no valid SDK key)");
    lines.push_back(fmt::format("Fill rate {}, latency {:.2f} s, fail: {}", Percent(m_settings.fillRate),
                                m_settings.loadLatencySeconds, FailName(m_settings.fail)));
    lines.push_back(fmt::format("Countdown: interstitial {:.1f} s, rewarded {:.1f} s",
                                m_settings.interstitialCountdownSeconds,
                                m_settings.rewardedCountdownSeconds));
    if (m_units.empty()) {
        lines.push_back("No ad units used yet");
        return lines;
    }
    // Two rows a unit, so a long state never wraps into the next row on a narrow screen.
    for (const AdUnitStatus& s : Units()) {
        lines.push_back(fmt::format("{} {}", AdFormatName(s.format), s.unitId));
        lines.push_back(fmt::format("    {} - loads {}, filled {}, shown {}", s.state, s.loadsRequested,
                                    s.loadsFilled, s.shows));
    }
    return lines;
}

// ---------------------------------------------------------------- frame

void LocalAdNetwork::Step() {
    double now = engine::Time::UnscaledNow();
    std::int64_t frame = engine::Time::FrameCount();
    // Goes by index because a reporter callback may lead to a new unit being added, which can move
    // the vector's storage and would break iterators.
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        Unit& unit = *m_units[i];
        // Both tests must hold: with a latency of 0 the time is due at once, yet the answer still
        // waits for the next frame, so callers have their return value before the report arrives.
        if (unit.load == LoadState::Loading && frame > unit.requestFrame &&
            now + kTimeSlack >= unit.answerAt) {
            AnswerLoad(unit);
        }
        if (unit.isBanner) StepBanner(unit, now);
    }
    StepFullscreen(now);
    RefreshDebugger();
}

// ---------------------------------------------------------------- inspection

std::optional<FullscreenAdView> LocalAdNetwork::ShowingAd() const {
    if (!m_showing || !m_fullscreen) return std::nullopt;
    FullscreenAdView view;
    view.format = m_showing->format;
    view.unitId = m_showing->unitId;
    // Read from the clock at the time of the call, while the buttons and the reward change in
    // StepFullscreen. Between two frames this can be 0 with rewardGranted still false.
    view.secondsLeft =
        m_showing->countdownDone
            ? 0.0
            : std::max(0.0, m_showing->countdown - (engine::Time::UnscaledNow() - m_showing->startedAt));
    view.closeButton = m_fullscreen->CloseButtonRect();
    view.skipButton = m_fullscreen->SkipButtonRect();
    view.creative = m_fullscreen->CreativeRect().value_or(ScreenRect{});
    view.callToAction = m_fullscreen->CallToActionRect().value_or(ScreenRect{});
    view.rewardGranted = m_showing->rewardGranted;
    return view;
}

std::optional<ScreenRect> LocalAdNetwork::BannerRect(const std::string& unitId) const {
    const Unit* unit = FindUnit(AdFormat::Banner, unitId);
    if (!unit || !unit->strip) return std::nullopt;
    return unit->strip->Rect();
}

bool LocalAdNetwork::BannerHasCreative(const std::string& unitId) const {
    const Unit* unit = FindUnit(AdFormat::Banner, unitId);
    return unit && unit->created && unit->hasCreative;
}

bool LocalAdNetwork::IsMediationDebuggerShown() const {
    return m_debugger && m_debugger->IsOpen();
}

std::optional<ScreenRect> LocalAdNetwork::MediationDebuggerCloseButton() const {
    if (!IsMediationDebuggerShown()) return std::nullopt;
    return m_debugger->CloseButtonRect();
}

}  // namespace services::ads
