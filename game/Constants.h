#pragma once
// The fixed strings and numbers several parts of the game share: preference keys, tags, animation
// state names, texts, analytics names. Constants only; nothing is computed here.
//
// The analytics API key, the ad SDK key and the ad unit ids are account settings: they are never
// written into the source. They come from services/config (AccountSettings, read from the
// configuration file or the environment) and reach the managers through their Configure calls.

#include <cstdint>

struct Constants {
    /// Keys of the preference store (types and defaults in the managers that own them).
    struct Prefs {
        static constexpr const char* FIRST_SESSION = "FirstSession";
        static constexpr const char* LEVEL_IS_END = "LevelEnd";
        static constexpr const char* LEVEL = "Level";
        static constexpr const char* COINS = "Coins";
        static constexpr const char* AUDIO_VOLUME = "AudioVolume";
        static constexpr const char* VIBRATION_IS = "VibrationIs";
        static constexpr const char* IDS = "Ids";
        static constexpr const char* IS_CONTINUE = "IsContinue";
    };

    struct Number {
        /// The stored value of a true flag ("LevelEnd", "IsContinue", "VibrationIs").
        static constexpr std::int32_t TRUE = 1;
        /// The stored value of a false flag.
        static constexpr std::int32_t FALSE = 0;
        /// "AudioVolume" and the audio source volume with sound on.
        static constexpr float AUDIO_ON = 1.0f;
        /// The same with sound off.
        static constexpr float AUDIO_OFF = 0.0f;
        /// Length of one vibration in milliseconds.
        static constexpr std::int64_t VIBRATION = 50;
        /// A full turn in degrees.
        static constexpr float MAX_ANGLE = 360.0f;
    };

    /// Tags set on scene objects and compared when colliders touch.
    struct Tags {
        static constexpr const char* EXPLODE = "Explode";
        static constexpr const char* PLAYER = "Player";
        static constexpr const char* KILL_OBJECT = "KillObject";
        static constexpr const char* ENEMY = "Enemy";
        static constexpr const char* BULLET = "Bullet";
    };

    /// Tags of an enemy's hit colliders.
    struct HumanBody {
        static constexpr const char* HEAD = "Head";
        static constexpr const char* BODY = "Body";
    };

    /// Animation state names played on a character's animator.
    struct Anim {
        static constexpr const char* RUN = "Run";
        static constexpr const char* WALK = "Walk";
        static constexpr const char* STAY = "Stay";
        static constexpr const char* DANCE = "Dance";
        static constexpr const char* DEAD = "Dead";
        static constexpr const char* FIRE = "Fire";
        static constexpr const char* STAND_UP = "StandUp";
    };

    struct Text {
        static constexpr const char* LEVEL = "Level";
        static constexpr const char* POWER = "x";
        static constexpr const char* MY_NAME = "Me";
        static constexpr const char* START = "START!!!";
        /// Put before a number of coins.
        static constexpr const char* ADD = "+";
        static constexpr const char* PERCENT = "%";
    };

    struct NAME {
        /// A material property name; nothing sets it.
        static constexpr const char* DISSOLVE_SCALE = "_DissolveScale";
    };

    /// Analytics event and property names (the key itself is configuration, see above).
    struct Amplitude {
        static constexpr const char* EVENT_SESSION_FIRST = "session_first";
        static constexpr const char* EVENT_SESSION_START = "session_start";
        static constexpr const char* EVENT_LEVEL_STARTED = "level_started";
        static constexpr const char* EVENT_LEVEL_COMPLETED = "level_completed";
        static constexpr const char* EVENT_LEVEL_FAILED = "level_failed";
        static constexpr const char* EVENT_LEVEL_RESTART = "level_restart";
        /// Never sent as is: tutorial starts are "tutorial_" + step + "_started".
        static constexpr const char* EVENT_TUTORIAL_STARTED = "tutorial_started";
        static constexpr const char* EVENT_TUTORIAL_COMPLETED = "tutorial_completed";
        static constexpr const char* EVENT_INTERSTITIAL_STARTED = "interstitial_started";
        static constexpr const char* EVENT_INTERSTITIAL_COMPLETE = "interstitial_complete";
        static constexpr const char* EVENT_REWARDED_STARTED = "rewarded_started";
        static constexpr const char* EVENT_REWARDED_COMPLETE = "rewarded_complete";
        static constexpr const char* EVENT_BANNER_STARTED = "banner_started";
        static constexpr const char* EVENT_BANNER_COMPLETED = "banner_completed";
        static constexpr const char* PARAMETER_LEVEL_ID = "level_id";
        static constexpr const char* PARAMETER_PLACEMENT = "placement";
        /// A property value: the placement of the rewarded continue.
        static constexpr const char* PARAMETER_RESURRECTION = "resurrection";
    };
};
