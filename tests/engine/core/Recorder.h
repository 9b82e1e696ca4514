/*
 * Turns hook calls into "label.Hook" entries that tests compare as one list; the per-frame hooks
 * count instead, which keeps the journal short.
 */
#pragma once
// A component that writes its lifecycle calls into a shared journal, for order tests.

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    // Not owned; must outlive the component.
    Journal* journal = nullptr;
    std::string label;
    bool destroySelfInAwake = false;

    void Awake() override {
        Note("Awake");
        if (destroySelfInAwake) Destroy(&gameObject());
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        if (noteUpdates) Note("Update");
    }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    int fixedUpdates = 0;
    int updates = 0;
    int lateUpdates = 0;
    bool noteUpdates = false;

private:
    void Note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
};

// On an active object outside a builder or BuildScope, Awake and OnEnable run inside AddComponent,
// before the journal is set, so Note drops them.
inline Recorder& AddRecorder(engine::GameObject& o, Journal& j, std::string label) {
    auto& r = o.AddComponent<Recorder>();
    r.journal = &j;
    r.label = std::move(label);
    return r;
}

constexpr double kFrame = 1.0 / 60.0;

}  // namespace test
