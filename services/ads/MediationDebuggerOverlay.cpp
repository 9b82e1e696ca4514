/*
 * Shows a list of text lines on a full-screen panel with a header and a Close button. The
 * interface is built when first needed and built again if its root object has gone, with the last
 * lines kept in m_lines to refill it. Open holds and activates the root, SetLines updates the rows
 * while it is held, and Close lets it go. Row labels are pooled: the list grows to the longest
 * text shown and spare rows are hidden.
 */
#include "services/ads/MediationDebuggerOverlay.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/AdUi.h"

namespace services::ads {
namespace {

const engine::Color kBackdrop{0.07f, 0.08f, 0.10f, 0.98f};
const engine::Color kHeader{0.16f, 0.18f, 0.24f, 1.0f};
const engine::Color kRowText{0.88f, 0.92f, 0.96f, 1.0f};
const engine::Color kButtonColor{0.30f, 0.33f, 0.40f, 1.0f};
constexpr float kHeaderHeight = 180.0f;

}  // namespace

// The handler sits in a shared pointer so that the same one can be given to the Close button each
// time the panel is built.
MediationDebuggerOverlay::MediationDebuggerOverlay(int sortOrder, std::function<void()> onClose)
    : m_sortOrder(sortOrder), m_onClose(std::make_shared<std::function<void()>>(std::move(onClose))) {}

MediationDebuggerOverlay::~MediationDebuggerOverlay() = default;

void MediationDebuggerOverlay::EnsureBuilt() {
    if (m_root) return;
    // Labels left from an earlier build belong to a root that is gone. Without clearing them the
    // row count would look sufficient and the new panel would get no rows.
    m_rowLabels.clear();
    engine::GameObject& root = AdUi::Canvas("Ad Mediation Debugger", m_sortOrder);
    m_root.Adopt(root);
    AdUi::Panel(root.transform(), "Backdrop", AdLayout::Fill(), engine::Sprite::Rectangle(), kBackdrop, true);
    engine::Transform& safe = AdUi::SafeGroup(root.transform(), "Safe area").transform();
    AdLayout header{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, kHeaderHeight}};
    engine::Image& bar = AdUi::Panel(safe, "Header", header, engine::Sprite::Rectangle(), kHeader, true);
    AdLayout title{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {48.0f, 0.0f}, {-260.0f, 0.0f}};
    AdUi::Label(bar.transform(), "Title", title, "Mediation Debugger", 60, engine::Color::White(),
                engine::Text::Alignment::MiddleLeft, true);
    AdLayout close{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-36.0f, 0.0f}, {200.0f, 150.0f}};
    m_close = AdUi::Button(bar.transform(), "Close Button", close, engine::Sprite::RoundedRectangle(20.0f),
                           kButtonColor, "Close", 46, m_onClose);

    // The rows hang from the top edge of the area under the header, one under another.
    AdLayout rows{{0.0f, 0.0f},
                  {1.0f, 1.0f},
                  {0.5f, 1.0f},
                  {0.0f, -kHeaderHeight - 24.0f},
                  {-96.0f, -kHeaderHeight - 48.0f}};
    m_rows = AdUi::Group(safe, "Rows", rows);
}

void MediationDebuggerOverlay::Open() {
    EnsureBuilt();
    m_root.Hold();
    m_root->SetActive(true);
    SetLines(m_lines);
}

void MediationDebuggerOverlay::Close() {
    m_root.Close();
}

bool MediationDebuggerOverlay::IsOpen() const {
    return m_root.IsOpen();
}

void MediationDebuggerOverlay::SetLines(const std::vector<std::string>& lines) {
    if (!m_root.Held()) {
        m_lines = lines;
        return;
    }
    if (!m_root) EnsureBuilt();
    // Unchanged lines cost no text updates, which matters because the open debugger is refreshed
    // every frame. The size test lets equal lines through after a rebuild, when there are no
    // labels yet.
    if (lines == m_lines && m_rowLabels.size() >= lines.size()) return;
    m_lines = lines;
    engine::GameObject* area = m_rows.Get();
    if (!area) return;
    while (m_rowLabels.size() < lines.size()) {
        // Row 0 starts at 0 and each further row one kRowHeight lower, so row 3 sits at -3 *
        // kRowHeight.
        const float top = -float(m_rowLabels.size()) * kRowHeight;
        AdLayout row{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, top}, {0.0f, kRowHeight}};
        m_rowLabels.emplace_back(&AdUi::Label(area->transform(), "Row " + std::to_string(m_rowLabels.size()),
                                              row, "", kFontSize, kRowText,
                                              engine::Text::Alignment::MiddleLeft));
    }
    // Goes over all labels, not just the lines: if 9 rows exist and 7 lines arrive, rows 7 and 8
    // are emptied and hidden.
    for (std::size_t i = 0; i < m_rowLabels.size(); ++i) {
        engine::Text* label = m_rowLabels[i].Get();
        if (!label) continue;
        const bool used = i < lines.size();
        label->SetText(used ? lines[i] : "");
        label->gameObject().SetActive(used);
    }
}

std::vector<std::string> MediationDebuggerOverlay::ShownLines() const {
    std::vector<std::string> out;
    for (const auto& ref : m_rowLabels) {
        const engine::Text* label = ref.Get();
        // Activity is checked through the parents too, so rows under an inactive panel are left
        // out along with the spare ones.
        if (label && label->gameObject().ActiveInHierarchy()) out.push_back(label->GetText());
    }
    return out;
}

std::optional<ScreenRect> MediationDebuggerOverlay::CloseButtonRect() const {
    return IsOpen() ? AdUi::WindowRect(m_close) : std::nullopt;
}

}  // namespace services::ads
