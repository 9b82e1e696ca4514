#include "game/Other/ActiveAfterEnable.h"

#include "engine/core/Log.h"
#include "game/Levels/LevelManager.h"

namespace Other {

namespace {

engine::Routine ShowAfter(float seconds, engine::Ref<engine::GameObject> object) {
    co_await engine::WaitForSeconds(seconds);
    if (object) object->SetActive(true);
}

}  // namespace

void ActiveAfterEnable::OnEnable() {
    if (!_object) {
        engine::Log::Warning("ActiveAfterEnable '{}': no object to hide and show", Name());
        return;
    }
    _object->SetActive(false);
    // The showing holds the object by reference, not this component: it must happen even when
    // this component's object has been switched off or removed in the meantime.
    engine::Ref<engine::GameObject> object = _object;
    if (Levels::LevelManager* manager = Levels::LevelManager::Instance.Get()) {
        manager->Coroutine(_time, [object] {
            if (object) object->SetActive(true);
        });
        return;
    }
    engine::Log::Warning(
        "ActiveAfterEnable '{}': no LevelManager; '{}' is shown by this component's own wait", Name(),
        object->Name());
    StartCoroutine(ShowAfter(_time, object));
}

}  // namespace Other
