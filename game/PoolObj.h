#pragma once
// A pool of cloned scene objects: handed-out items are active, returned items are hidden and
// reused first returned, first reused. The pool never shrinks and never destroys anything, so the
// number of clones equals the most items ever in use at once. Clones stand where the template
// stands, under the same parent.

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/Levels/LevelManager.h"

template <typename T>
class PoolObj {
public:
    /// Makes `obj` the template (hidden, never handed out) and empties both lists. Items of an
    /// earlier template stay in the scene but leave the pool.
    void InitObj(T* obj) {
        _pref = obj;
        _list = {};
        _listReserve = {};
        if (obj)
            obj->gameObject().SetActive(false);
        else
            engine::Log::Error("PoolObj: InitObj without a template; the pool hands out nothing");
    }

    /// An active item: the oldest returned one, or a new clone of the template. nullptr (logged)
    /// when the template is missing or destroyed and no returned item is left.
    T* GetObj() {
        T* item = nullptr;
        while (!item && !_listReserve.empty()) {
            item = _listReserve.front().Get();  // an item destroyed while idle is dropped
            _listReserve.erase(_listReserve.begin());
        }
        if (!item) item = MakeClone();
        if (!item) return nullptr;
        _list.push_back(item);
        item->gameObject().SetActive(true);
        return item;
    }

    /// Hides `obj`, takes it off the in-use list (first occurrence) and queues it for reuse. Each
    /// GetObj must be matched by exactly one RemoveObj.
    void RemoveObj(T* obj) {
        if (!obj) return;
        obj->gameObject().SetActive(false);
        auto it = std::find_if(_list.begin(), _list.end(),
                               [obj](const engine::Ref<T>& r) { return r.Get() == obj; });
        if (it != _list.end()) _list.erase(it);
        _listReserve.push_back(obj);
    }

    /// The template (empty before InitObj or once destroyed).
    T* Pref() const { return _pref.Get(); }
    /// Items in use, in the order they were handed out.
    const std::vector<engine::Ref<T>>& InUse() const { return _list; }
    /// Idle items, the next one to be reused first.
    const std::vector<engine::Ref<T>>& Reserve() const { return _listReserve; }

private:
    T* MakeClone() {
        T* pref = _pref.Get();
        if (!pref) {
            engine::Log::Error("PoolObj: the template is missing or destroyed; no item handed out");
            return nullptr;
        }
        T* clone = nullptr;
        if (Levels::LevelManager* manager = Levels::LevelManager::Instance.Get()) {
            clone = manager->MyInstantiate(pref);
        } else {
            // Same placement as the level manager's clone, so a pool outside a level still works.
            engine::Log::Warning("PoolObj: no LevelManager in the scene; cloning '{}' directly",
                                 pref->Name());
            engine::Transform& source = pref->transform();
            engine::GameObject& copy = engine::Object::Instantiate(pref->gameObject(), source.Parent());
            copy.transform().SetLocalPosition(source.LocalPosition());
            copy.transform().SetLocalRotation(source.LocalRotation());
            clone = copy.template GetComponent<T>();
        }
        if (!clone) engine::Log::Error("PoolObj: the clone of '{}' lacks the pooled component", pref->Name());
        return clone;
    }

    engine::Ref<T> _pref;
    std::vector<engine::Ref<T>> _listReserve;
    std::vector<engine::Ref<T>> _list;
};
