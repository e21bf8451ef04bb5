// The system clipboard as text. A windowed run hands it to the display backend (SDL); without one
// the text is kept in the process. Every copy is recorded, so a headless test can read what SHARE
// put there.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace cs {

class Clipboard {
public:
    static void setText(const std::string& text);
    static std::string text();

    struct Backend {
        std::function<void(const std::string&)> set;
        std::function<std::string()> get;
    };
    static void setBackend(Backend backend);
    static const std::vector<std::string>& copied();
    static void resetForTests();
};

}  // namespace cs
