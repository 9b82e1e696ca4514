#include "content/DesignerReload.h"

#include "content/Content.h"
#include "content/data/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

namespace content {

namespace {

/// Above every screen of the game.
constexpr int kBannerSortOrder = 1000;

}  // namespace

DesignerReload& DesignerReload::Attach(engine::Engine& engine, std::shared_ptr<const ContentData> data,
                                       RunSettings run) {
    DesignerReload& module = engine.GetModule<DesignerReload>();
    if (data)
        engine::Log::Info("content: the levels are read from '{}'; F5 reads the file again",
                          engine::PrintableText(data->source));
    module.m_engine = &engine;
    module.m_data = {std::move(data)};
    module.m_run = std::move(run);
    return module;
}

void DesignerReload::AfterUpdate() {
    // Once the rebuilt scene is up, the data of the one before can go.
    if (m_data.size() > 1 && m_engine && m_engine->SceneLoadCount() > m_loadsAtReload)
        m_data.erase(m_data.begin(), m_data.end() - 1);
    // A refused file stays on screen until a good one comes; a scene reload (a restart) takes the
    // banner with it, so it is put back.
    if (!m_problem.empty() && !m_banner) ShowProblem();
    if (engine::Input::GetKeyDown(engine::KeyCode::F5)) Reload();
}

bool DesignerReload::Reload() {
    const auto path = ContentLoader::DefaultPath();
    LoadResult result = ContentLoader::LoadFile(path);  // logs each problem
    if (!result.Ok()) {
        m_problem = result.Message();
        engine::Log::Error("content: '{}' is refused; the running level stays as it is", path.string());
        if (m_banner) engine::Object::Destroy(m_banner.Get());
        m_banner = nullptr;
        ShowProblem();
        return false;
    }
    m_problem.clear();
    if (m_banner) engine::Object::Destroy(m_banner.Get());
    m_banner = nullptr;
    if (!m_engine) return false;
    auto data = std::make_shared<const ContentData>(std::move(*result.data));
    m_data.push_back(data);
    m_loadsAtReload = m_engine->SceneLoadCount();
    RegisterScenes(*m_engine, data, m_run);
    m_engine->LoadScene(kLevelScene);
    engine::Log::Info("content: '{}' read again ({} routes, {} obstacle templates); the level is rebuilt",
                      path.string(), data->routes.size(), data->obstacles.size());
    return true;
}

void DesignerReload::ShowProblem() {
    engine::Canvas& canvas = engine::UiFactory::CreateCanvas("Content problem", kBannerSortOrder);
    canvas.SetReferenceResolution(engine::Canvas::kDefaultReferenceResolution);
    m_banner = &canvas.gameObject();
    engine::Transform& root = canvas.transform();
    // A band under the level's top bar, the message inset in it.
    engine::Image& backdrop = engine::UiFactory::CreateImage(
        root, "Backdrop", engine::RectLayout::HorizontalBand(1.0f, {0.0f, -170.0f}, 300.0f),
        engine::Sprite::Rectangle(), engine::Color(0.55f, 0.05f, 0.05f, 0.88f));
    engine::UiFactory::CreateText(backdrop.transform(), "Message",
                                  engine::RectLayout::Stretch({28.0f, 18.0f}, {28.0f, 18.0f}),
                                  "F5: the content file is refused, the level stays as it was\n" + m_problem,
                                  30, engine::Color::White(), engine::Text::Alignment::UpperLeft);
}

}  // namespace content
