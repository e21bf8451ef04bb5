#include "services/LMDebugConsole.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Time.h"

namespace cs {

void LMDebugConsole::Awake() {
    SceneManager::DontDestroyOnLoad(gameObject());
    listener_ = Debug::addListener([this](const LogEntry& e) { HandleLog(e.message, e.type); });
    buildView();
}

void LMDebugConsole::OnDestroy() {
    if (listener_) Debug::removeListener(listener_);
    listener_ = 0;
}

void LMDebugConsole::HandleLog(const std::string& message, LogType type) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (message == lastMessage_) return;
    lastMessage_ = message;
    std::string entry;
    switch (type) {
        case LogType::Error: entry = "<color=red>" + message + "</color>\n"; break;
        case LogType::Warning: entry = "<color=yellow>" + message + "</color>\n"; break;
        default: entry = message + "\n"; break;
    }
    if (!currentPage_.empty() && currentPage_.size() + entry.size() > MaxLogSize) {
        pages_[pageIndex_] = std::move(currentPage_);
        currentPage_.clear();
        ++pageIndex_;
        // A session of hours would otherwise keep every line it ever logged.
        while (pages_.size() > kKeptPages) pages_.erase(pages_.begin());
    }
    currentPage_ += entry;
    dirty_ = true;
}

std::string LMDebugConsole::lastMessage() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lastMessage_;
}

int LMDebugConsole::currentPageIndex() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pageIndex_;
}

int LMDebugConsole::pageCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pageIndex_ + 1;
}

std::string LMDebugConsole::pageText(int index) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (index == pageIndex_) return currentPage_;
    auto it = pages_.find(index);
    return it == pages_.end() ? "" : it->second;
}

void LMDebugConsole::showPage(int index) {
    shownPage_ = std::clamp(index, 0, pageCount() - 1);
    refresh();
}

bool LMDebugConsole::visible() const { return view && view->activeSelf(); }

void LMDebugConsole::setVisible(bool v) {
    if (view) view->SetActive(v);
    if (v) {
        shownPage_ = currentPageIndex();
        refresh();
    }
}

void LMDebugConsole::Update() {
    if (Input::GetKeyDown(Key::F1)) setVisible(!visible());
    if (!visible()) return;
    if (Input::GetKeyDown(Key::PageUp)) showPage(shownPage_ - 1);
    if (Input::GetKeyDown(Key::PageDown)) showPage(shownPage_ + 1);
    bool dirty = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The frame lines at the top change every frame; twice a second is readable.
        if (Time::frameCount % 30 == 0) dirty_ = true;
        dirty = dirty_;
    }
    // Compared with the newest page of the last refresh, not of now: a worker thread may fill
    // several pages between two frames, and a reader who did not page back keeps following.
    if (dirty && shownPage_ >= newestAtRefresh_) refresh(true);
}

namespace {
// The view shows the newest lines that fit: the text widget has no scrolling of its own.
std::string tailLines(const std::string& s, int maxLines) {
    int lines = 0;
    for (size_t i = s.size(); i > 0; --i)
        if (s[i - 1] == '\n' && ++lines > maxLines) return s.substr(i);
    return s;
}

// The view shows a fixed grid of lines: long lines wrap, the newest lines that fit are kept, and
// short pages are padded below so the text always starts at the top of the panel.
constexpr int kViewColumns = 46;
constexpr int kViewRows = 33;

std::string fitToView(const std::string& s) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < s.size()) {
        size_t nl = s.find('\n', from);
        if (nl == std::string::npos) nl = s.size();
        std::string line = s.substr(from, nl - from);
        do {
            lines.push_back(line.substr(0, kViewColumns));
            line = line.size() > kViewColumns ? "  " + line.substr(kViewColumns) : "";
        } while (!line.empty());
        from = nl + 1;
    }
    if (lines.size() > static_cast<size_t>(kViewRows)) lines.erase(lines.begin(), lines.end() - kViewRows);
    lines.resize(kViewRows);
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The text widget draws plain text; the colour markup stays in the pages for whoever reads them.
std::string withoutColorTags(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 7, "<color=") == 0) {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        if (s.compare(i, 8, "</color>") == 0) {
            i += 8;
            continue;
        }
        out += s[i++];
    }
    return out;
}
}  // namespace

std::string LMDebugConsole::frameLine() {
    const RenderStats& r = RenderStats::last();
    if (r.frames == 0) return "";
    char buf[160];
    if (r.passTimesValid)
        std::snprintf(buf, sizeof buf, "GPU ms: shadow %.1f  scene %.1f  UI %.1f\n", r.shadowMs, r.sceneMs, r.uiMs);
    else
        std::snprintf(buf, sizeof buf, "GPU ms: no timer results yet\n");
    std::string out = buf;
    std::snprintf(buf, sizeof buf, "CPU %.1f ms  render scale %.2f  quality %d\n", r.cpuMs,
                  static_cast<double>(r.renderScale), QualitySettings::GetQualityLevel());
    return out + buf;
}

void LMDebugConsole::refresh(bool toNewest) {
    std::string page;
    int pages = 0;
    {
        // One snapshot: a line logged meanwhile marks the view dirty again instead of being missed,
        // and the page shown and the newest page are read together.
        std::lock_guard<std::mutex> guard(mutex_);
        dirty_ = false;
        if (toNewest) shownPage_ = pageIndex_;
        if (shownPage_ == pageIndex_) page = currentPage_;
        else if (auto it = pages_.find(shownPage_); it != pages_.end()) page = it->second;
        pages = pageIndex_ + 1;
        newestAtRefresh_ = pageIndex_;
    }
    if (!text) return;
    // The renderer's two lines take the place of the two oldest log rows, so the grid keeps its size.
    const std::string frame = frameLine();
    std::string body = fitToView(withoutColorTags(tailLines(page, kViewRows)));
    for (char c : frame) {
        if (c != '\n') continue;
        if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\n\n") == 0)
            body.pop_back();  // a padding row below a short page
        else
            body.erase(0, body.find('\n') + 1);
    }
    text->text = frame + body + "[page " + std::to_string(shownPage_ + 1) + "/" + std::to_string(pages) + "]";
}

void LMDebugConsole::buildView() {
    GameObject* root = SceneManager::persistentScene()->createObject("LMDebugConsoleCanvas");
    root->transform()->SetParent(transform(), false);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;
    root->AddComponent<RectTransform>()->stretch();
    GameObject* panel = GameObject::Create("Panel", root->transform());
    auto* prt = panel->AddComponent<RectTransform>();
    prt->anchorMin = {0.02f, 0.3f};
    prt->anchorMax = {0.98f, 0.98f};
    prt->offsetMin = prt->offsetMax = {0, 0};
    auto* bg = panel->AddComponent<Image>();
    bg->color = Color(0.05f, 0.07f, 0.1f, 0.85f);
    bg->cornerRadius = 24;
    bg->raycastTarget = false;
    GameObject* label = GameObject::Create("Text", panel->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->stretch();
    lrt->offsetMin = {24, 24};
    lrt->offsetMax = {-24, -24};
    auto* t = label->AddComponent<Text>();
    // About 16 pixels on a 540-wide window; the view wraps lines instead of shrinking them.
    t->fontSize = 32;
    t->lineSpacing = 1.12f;
    t->shrinkToFit = false;
    t->alignment = TextAnchor::Left;
    t->color = Color(0.85f, 0.95f, 0.85f, 1);
    text = t;
    view = root;
    root->SetActive(false);
}

}  // namespace cs
