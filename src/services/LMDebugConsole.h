// Optional on-screen log: listens to every engine log line, keeps pages of at most MaxLogSize
// characters, and shows the page being filled. F1 shows or hides it; PageUp/PageDown turn pages.
#pragma once
#include <map>
#include <mutex>
#include <string>

#include "core/LMSingleton.h"
#include "engine/UI.h"

namespace cs {

class LMDebugConsole : public LMSingleton<LMDebugConsole> {
public:
    static constexpr size_t MaxLogSize = 16000;
    // Filled pages kept (about 1 MB); older ones read as empty.
    static constexpr size_t kKeptPages = 64;

    Ref<Text> text;
    Ref<GameObject> view;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Appends one log message with its markup; callable from any thread.
    void HandleLog(const std::string& message, LogType type);

    int currentPageIndex() const;
    int pageCount() const;              // stored pages plus the one being filled
    std::string pageText(int index) const;
    std::string lastMessage() const;
    int shownPage() const { return shownPage_; }
    void showPage(int index);
    void setVisible(bool visible);
    bool visible() const;

private:
    void buildView();
    void refresh(bool toNewest = false);

    // Guards everything a log listener on another thread writes: the last message, the pages and
    // the dirty flag. The view's fields belong to the main thread.
    mutable std::mutex mutex_;
    std::string lastMessage_;
    std::map<int, std::string> pages_;
    std::string currentPage_;
    int pageIndex_ = 0;
    int shownPage_ = 0;
    int newestAtRefresh_ = 0;  // the view follows new lines while it showed the newest page
    static std::string frameLine();  // the renderer's pass times, shown above the log
    bool dirty_ = false;
    int listener_ = 0;
};

}  // namespace cs
