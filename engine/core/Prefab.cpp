/*
 * Runs a template's builder and stamps the result with the template, so that the built object can
 * itself be cloned later.
 */
#include "engine/core/Prefab.h"

#include "engine/core/Engine.h"

namespace engine {

Prefab::Prefab(std::string name, Builder builder)
    : m_shared(std::make_shared<Shared>(Shared{std::move(name), std::move(builder)})) {}

const std::string& Prefab::Empty() {
    static const std::string empty;
    return empty;
}

GameObject& Prefab::Build(Transform* parent) const {
    Engine& engine = Engine::Current();
    if (!IsValid()) {
        Log::Error("Instantiate: template '{}' has no builder; an empty object stands in", Name());
        return engine.CreateObject(Name().empty() ? "Empty" : Name(), parent);
    }
    return BuildWith(parent, m_shared->builder);
}

GameObject& Prefab::BuildStandIn(Transform* parent, const Builder& standIn) const {
    if (!IsValid() || !standIn) return Build(parent);
    return BuildWith(parent, standIn);
}

GameObject& Prefab::BuildWith(Transform* parent, const Builder& builder) const {
    BuildScope scope;
    GameObject& root = builder(parent);
    if (root.transform().Parent() != parent) root.transform().SetParent(parent, false);
    root.m_prefab = std::make_shared<const Prefab>(*this);
    return root;
}

}  // namespace engine
