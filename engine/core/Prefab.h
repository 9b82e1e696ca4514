#pragma once
// A template: a builder function that makes a scene object and its children. Cloning rebuilds, so
// every reference inside a template points into the clone that holds it.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;

class Prefab {
public:
    /// Builds the object under `parent` (nullptr: at the root) in its template pose and state.
    using Builder = std::function<GameObject&(Transform* parent)>;

    Prefab() = default;
    Prefab(std::string name, Builder builder);

    const std::string& Name() const { return m_shared ? m_shared->name : Empty(); }
    bool IsValid() const { return m_shared && m_shared->builder; }
    /// Runs the builder inside a scene build (Awake waits for the whole clone).
    GameObject& Build(Transform* parent) const;
    /// Builds what `standIn` makes in place of the template's own contents, but as this template:
    /// cloning the stand-in runs the full builder. For a template that rests switched off in the
    /// scene and is only read for its root's values and cloned, so it costs a few objects instead
    /// of its whole contents at every scene load.
    GameObject& BuildStandIn(Transform* parent, const Builder& standIn) const;

private:
    friend class Object;
    struct Shared {
        std::string name;
        Builder builder;
    };
    static const std::string& Empty();
    GameObject& BuildWith(Transform* parent, const Builder& builder) const;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace engine
