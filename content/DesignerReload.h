#pragma once
// The designer's loop in the running game: F5 reads the content file again ($SLOWSHOT_CONTENT,
// else the shipped levels.json) and, when it is sound, registers the level scene built from it
// and reloads the scene: the stored level number and the unfinished layout under "Ids" are kept,
// so the same level comes back built from the edited file. A broken file changes nothing in play:
// the loader's message goes to the log and onto the screen (until the next good reload).
//
// One per engine (an engine module), attached by the app for the game it shows. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/data/ContentData.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace content {

class DesignerReload : public engine::EngineModule {
public:
    /// The module of `engine`, created on first use; `data` is what the scene is built from now,
    /// `run` the run's settings every rebuilt scene gets too.
    static DesignerReload& Attach(engine::Engine& engine, std::shared_ptr<const ContentData> data,
                                  RunSettings run = {});

    void AfterUpdate() override;
    /// What F5 does: true when the file was sound and the level is being rebuilt.
    bool Reload();
    /// The loader's message of the last refused file ("" after a good reload).
    const std::string& Problem() const { return m_problem; }

private:
    void ShowProblem();

    engine::Engine* m_engine = nullptr;
    RunSettings m_run;
    /// The data the running scene was built from stays alive until the rebuilt scene is up: routes
    /// are filled in from it when they are first played.
    std::vector<std::shared_ptr<const ContentData>> m_data;
    int m_loadsAtReload = -1;
    std::string m_problem;
    engine::Ref<engine::GameObject> m_banner;
};

}  // namespace content
