#pragma once
// The desktop's ad network: house ads served on this machine, tuned by [ads.local]. A load
// answers after load_latency_s of unscaled time and fills with probability fill_rate (drawn from
// the shared random source; a rate of exactly 0 or 1 draws nothing, so the game's own sequence
// of draws is not shifted). Interstitial and rewarded ads are full-screen overlays with a
// countdown on unscaled time, then a close button; a rewarded ad also has a skip button during
// its countdown, and grants its reward only when the countdown completes. The banner is a strip
// at the screen edge it was created at; the mediation debugger lists every unit. All overlays
// swallow the pointer where they cover the screen, survive scene reloads and are drawn by the
// renderer like any interface. `fail` makes every load, or every show, fail for tests.
//
// The inspection calls below give automation the window rects of the overlay buttons, so a bot
// taps them through the scripted input as a person would. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/ads/AdError.h"
#include "services/ads/AdInfo.h"
#include "services/ads/AdNetwork.h"
#include "services/ads/ScreenRect.h"
#include "services/config/LocalAdSettings.h"

namespace services::ads {

class BannerStrip;
class FullscreenAdOverlay;
class MediationDebuggerOverlay;

/// What a full-screen ad on screen shows right now.
struct FullscreenAdView {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    /// Unscaled seconds left on the countdown; 0 once it has run out.
    double secondsLeft = 0;
    /// The close button (after the countdown); nothing while it is hidden.
    std::optional<ScreenRect> closeButton;
    /// The skip button (rewarded, during the countdown); nothing while it is hidden.
    std::optional<ScreenRect> skipButton;
    /// The advertisement itself.
    ScreenRect creative;
    /// Its call-to-action: the only place a tap clicks the ad.
    ScreenRect callToAction;
    bool rewardGranted = false;
};

class LocalAdNetwork final : public AdNetwork {
public:
    static constexpr const char* kNetworkName = "Local house ads";
    /// What one impression earns, in US dollars: nominal house-ad prices, so revenue callbacks
    /// carry believable figures.
    static constexpr double kBannerRevenueUsd = 0.0004;
    static constexpr double kInterstitialRevenueUsd = 0.008;
    static constexpr double kRewardedRevenueUsd = 0.015;
    static constexpr const char* kRewardLabel = "reward";
    static constexpr int kRewardAmount = 1;
    /// A shown banner loads a fresh creative this often (unscaled seconds).
    static constexpr double kBannerRefreshSeconds = 30.0;
    /// After a failed banner load the next try waits this long, doubling up to the maximum.
    static constexpr double kBannerRetryMinSeconds = 5.0;
    static constexpr double kBannerRetryMaxSeconds = 60.0;
    /// Draw order of the banner: under the game's panels and dims (which draw from 20 up), so it
    /// is dimmed with the rest of the screen while one is open, and above the game's HUD.
    static constexpr int kBannerSortOrder = 15;
    /// Draw order of the full-screen overlays: above any game canvas.
    static constexpr int kFullscreenSortOrder = 31000;
    static constexpr int kDebuggerSortOrder = 32000;

    /// Whether the network stands in for a publisher's account (it then needs a valid SDK key, as
    /// a real one would) or serves its own house ads with no account and no key.
    enum class Account { Publisher, HouseAds };

    /// Values out of range (a rate outside [0, 1], negative times, NaN) are replaced by the
    /// defaults with a log line.
    explicit LocalAdNetwork(const config::LocalAdSettings& settings = {},
                            Account account = Account::Publisher);
    ~LocalAdNetwork() override;

    std::string Name() const override { return kNetworkName; }
    void Attach(std::shared_ptr<const AdReporter> reporter) override;
    void Initialize(bool online) override;
    bool ServesWithoutSdkKey() const override { return m_account == Account::HouseAds; }

    std::string CreateBanner(const std::string& unitId, BannerPosition position) override;
    std::string SetBannerBackgroundColor(const std::string& unitId, engine::Color color) override;
    std::string ShowBanner(const std::string& unitId) override;
    std::string HideBanner(const std::string& unitId) override;
    std::string DestroyBanner(const std::string& unitId) override;
    bool HasBanner(const std::string& unitId) const override;

    std::string Load(AdFormat format, const std::string& unitId) override;
    bool IsReady(AdFormat format, const std::string& unitId) const override;
    std::string Show(AdFormat format, const std::string& unitId) override;

    std::string ShowMediationDebugger() override;

    void Step() override;
    std::vector<AdUnitStatus> Units() const override;

    /// The Back button (Escape) on the house ads: the debugger closes; a full-screen ad closes as
    /// its close button would, or skips as its skip button would, whichever is shown; one
    /// with neither yet (an interstitial counting down) stays. True when the debugger or an ad
    /// was on screen: Back was theirs, closed or not.
    bool Back();
    /// Layers on screen that hold the Back button: the debugger and a full-screen ad (0 to 2).
    int BackLayers() const;

    // ---- inspection
    const config::LocalAdSettings& Settings() const { return m_settings; }
    /// The full-screen ad on screen, if any.
    std::optional<FullscreenAdView> ShowingAd() const;
    /// The banner strip of a unit while it is on screen.
    std::optional<ScreenRect> BannerRect(const std::string& unitId) const;
    /// Whether a loaded creative is in the banner of a unit.
    bool BannerHasCreative(const std::string& unitId) const;
    bool IsMediationDebuggerShown() const;
    /// The debugger's close button while it is shown.
    std::optional<ScreenRect> MediationDebuggerCloseButton() const;
    /// The lines the debugger shows (computed even when it is closed): the network and the SDK,
    /// then two for each unit: "<format> <unit id>", then its state and counts.
    std::vector<std::string> MediationDebuggerLines() const;

private:
    enum class LoadState { Idle, Loading, Ready, Failed };

    struct Unit {
        std::string unitId;
        AdFormat format = AdFormat::Interstitial;
        LoadState load = LoadState::Idle;
        double answerAt = 0;             // unscaled time the pending load answers
        std::int64_t requestFrame = 0;   // a load never answers in the frame it was asked in
        std::optional<AdError> failure;  // decided when asked: how the pending load ends
        AdInfo ad;                       // the loaded (or last loaded) ad
        AdError lastError;
        int loadsRequested = 0;
        int loadsFilled = 0;
        int shows = 0;
        // banner only
        bool isBanner = false;
        bool created = false;
        bool visible = false;
        bool hasCreative = false;     // a filled creative is in the strip
        bool impressionPaid = false;  // its revenue has been reported
        BannerPosition position = BannerPosition::BottomCenter;
        engine::Color background = engine::Color::Black();
        double nextLoadAt = -1;  // refresh or retry time; < 0 when none is planned
        double retryDelay = kBannerRetryMinSeconds;
        std::unique_ptr<BannerStrip> strip;
    };

    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        AdInfo ad;
        double startedAt = 0;
        double countdown = 0;
        bool countdownDone = false;
        bool rewardGranted = false;
    };

    Unit& UnitFor(AdFormat format, const std::string& unitId);
    Unit* FindUnit(AdFormat format, const std::string& unitId);
    const Unit* FindUnit(AdFormat format, const std::string& unitId) const;
    void StartLoad(Unit& unit);
    void AnswerLoad(Unit& unit);
    void StepBanner(Unit& unit, double now);
    void PayBannerImpression(Unit& unit);
    void RefreshBannerView(Unit& unit);
    AdInfo NewAd(AdFormat format, const std::string& unitId);
    void StepFullscreen(double now);
    void CloseFullscreen(bool skipped);
    void CloseDebugger();
    void RefreshDebugger();
    void ClickFullscreen();
    void ClickBanner(const std::string& unitId);
    std::string StateText(const Unit& unit) const;

    config::LocalAdSettings m_settings;
    Account m_account = Account::Publisher;
    std::shared_ptr<const AdReporter> m_reporter;
    bool m_initialized = false;
    bool m_online = false;
    std::vector<std::unique_ptr<Unit>> m_units;  // first-use order; stable addresses
    std::optional<Showing> m_showing;
    std::unique_ptr<FullscreenAdOverlay> m_fullscreen;
    std::unique_ptr<MediationDebuggerOverlay> m_debugger;
    std::uint64_t m_creativeSerial = 0;
};

}  // namespace services::ads
