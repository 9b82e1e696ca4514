#pragma once
// Turns the stored level number into a playable level when the level scene is created: chooses
// (or reloads) the layout, saves it under "Ids" so restarts and relaunches replay the same level
// until it is won, builds it into the route, and counts the enemies still to be killed. It also
// hands out the bullet the player character fires.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Levels/GameStatusType.h"

namespace Players {
class Bullet;
}

namespace Levels {

class Obstacle;
class Way;

class LevelGenerator : public engine::Component {
public:
    /// The layout of one level, saved as compact JSON with the members in this order.
    class LevelIds {
    public:
        /// The ids index the scene's whole lists (_ways, _obstaclesPref: the content's order),
        /// so a layout means the same level whatever band later reads it.
        static constexpr int kWholeListsFormat = 2;
        /// Layouts saved without "Format" index the lists of the band of the level that loads
        /// them (the first six routes, the band's routes, the last route; the band's templates).
        static constexpr int kBandListsFormat = 1;

        /// Index of the route in _ways.
        int WayId = 0;
        /// One entry per generation stop in route order: a template index, or -1 for none.
        std::vector<int> ObstacleIds;
        /// One entry per scenery slot of the route: the chosen variant.
        std::vector<int> EnvironmentIds;
        /// One entry per window: true to show it.
        std::vector<bool> WindowIds;
        /// What the ids index; kBandListsFormat when the saved text has no "Format".
        int Format = kWholeListsFormat;

        /// {"WayId":..,"ObstacleIds":[..],"EnvironmentIds":[..],"WindowIds":[..],"Format":2}, no
        /// white space.
        std::string ToJson() const;
        /// Reads members by name; a missing member keeps its initial value ("Format" reads as
        /// kBandListsFormat), unknown ones are ignored. Text that is not a JSON object, or a member
        /// of the wrong type, gives nothing and `error` (when given) says what was wrong.
        static std::optional<LevelIds> FromJson(const std::string& text, std::string* error = nullptr);

        bool operator==(const LevelIds&) const = default;
    };

    /// The scene's generator; empty before its Awake and once its scene is gone.
    static inline engine::Ref<LevelGenerator> Instance;

    // Scene values
    /// Every route of the scene; a route's place here is its WayId.
    std::vector<engine::Ref<Way>> _ways;
    /// Obstacle templates (objects built from templates, usually kept inactive); a template's
    /// place here is its obstacle id.
    std::vector<engine::Ref<Obstacle>> _obstaclesPref;
    /// The routes levels above the hand-made ones draw from, as indices into _ways; empty: from
    /// route 6 to the second last.
    std::vector<int> _drawnWays;
    /// The templates a generated obstacle is drawn from, as indices into _obstaclesPref; empty:
    /// every template.
    std::vector<int> _drawnObstacles;
    /// The bullet template (kept inactive so a new bullet rests until its first release).
    engine::Ref<Players::Bullet> _bulletPref;
    /// Optional windows, each shown or not per level.
    std::vector<engine::Ref<engine::GameObject>> _windows;
    /// Levels up to and including this one take the first obstacle draw as it comes.
    int _startLevelCount = 0;
    /// Chance (0..1) that a generation stop receives an obstacle.
    float _percentObstacles = 0.0f;
    /// Bounds on the generated obstacles of levels above _startLevelCount.
    int _minObstacles = 0;
    int _maxObstacles = 0;

    /// Most redraws of GenerateObstacles before the pass closest to the bounds is kept.
    static constexpr int kMaxObstaclePasses = 10000;

    /// Instance rule, then creates "LevelEnd"/"Level" when missing, generates or loads the
    /// layout, builds it and counts the enemies; all before any component of the scene starts.
    void Awake() override;
    /// Subscribes ChangeGS to the level manager's ChangeGameStatus.
    void Start() override;

    /// The route of this level; nullptr when the scene has no usable route.
    Way* WayNow() const;
    /// The level number read when the generator was created.
    int Level() const { return _level; }
    /// The layout being played.
    const LevelIds& Ids() const { return _ids; }
    /// A new clone of _bulletPref at the template's own position and rotation at the scene root;
    /// nullptr (logged) without a template.
    Players::Bullet* GetNewBullet();
    int GetEnemyCount() const { return _enemyCount; }
    /// Exactly one enemy is left.
    bool IsLastEnemy() const { return _enemyCount == 1; }
    /// One enemy fewer; never below 0.
    void DecreaseEnemyCount();
    /// A routine for the caller to start: calls `_action` once the enemy count is 0, checking
    /// at once and then once a frame.
    engine::Routine enemyCheck(engine::Action _action);

private:
    void SetLevel(int value) { _level = value; }
    void InitLevel();
    void GenerateLevel();
    void SaveIds();
    bool LoadLevel();
    void BuildLevel();
    void SetCountEnemy();
    void GenerateWayId();
    std::vector<int> GenerateObstacles();
    std::vector<bool> GenerateWindowIds();
    void BuildObstacles(const std::vector<int>& ids);
    void BuildWindows(const std::vector<bool>& ids);
    bool FitsScene(const LevelIds& ids, std::string& why) const;
    /// Turns a layout saved with band-relative ids into whole-list ids, reading them against this
    /// level's band as the build that wrote them did; false with `why` when they do not fit it.
    bool ToWholeLists(LevelIds& ids, std::string& why) const;
    /// The template a draw of `c` (from 0 to the number of drawable templates) stands for.
    int DrawnTemplate(int c) const;
    /// Logs what a saved layout holds that the game never writes, but can still play around.
    void ReportOddEntries(const LevelIds& ids) const;
    void ChangeGS(GameStatusType status);

    LevelIds _ids;
    int _enemyCount = 0;
    int _level = 0;
};

}  // namespace Levels
