// PLAY A CODE: a panel over the current screen that reads a board code from the clipboard, says at
// once when it is damaged or of an unknown version, proves the board off the main thread, and
// plays it in the parking-jam scene once proven (a board with no way out is refused).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"
#include "parkingjam/board/SolverWorker.h"

namespace cs::editor {

class CodePanel : public Component {
  public:
    Ref<Text> codeText, statusText;
    Ref<GameObject> playButton;
    std::string returnScene = "MainMenu";

    // Reads the clipboard and starts the proof.
    void check(const std::string& text);
    void play();
    void close();
    void Update() override;
    // Tests: blocks until the proof is ready (the next frame shows it).
    void waitForSolver() {
        if (solver_) solver_->waitReady();
    }
    void OnDestroy() override;

  private:
    std::unique_ptr<pj::SolverWorker> solver_;
    pj::Board board_;
    std::string code_;
    int optimum_ = -1;
};

// Builds the panel on a canvas of its own in the active scene and checks the clipboard's text.
CodePanel* openCodePanel(const std::string& returnScene);

}  // namespace cs::editor
