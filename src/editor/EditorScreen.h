// The board editor's scene, "BoardEditor": a grid of one of the pack's patch sizes, a palette of
// vehicles, hurdles and water, the solver's verdict kept current off the main thread, and the ways
// on: TEST PLAY in the parking-jam scene, SAVE to the player's board files, SHARE as a code.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "editor/EditorBoard.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "parkingjam/board/SolverWorker.h"

namespace cs::editor {

inline constexpr const char* kEditorScene = "BoardEditor";

// What the editor keeps across its scene's reloads (a test play and back): the board, its file and
// title, the palette choice.
struct EditorSession {
    std::optional<EditorBoard> board;
    std::string file;
    std::string title;
    Piece::Kind selectedKind = Piece::Kind::Vehicle;
    int selectedTemplate = 0;
};
EditorSession& editorSession();

class EditorController : public Component {
  public:
    static inline Ref<EditorController> instance;

    Ref<RectTransform> boardArea;
    Ref<GameObject> piecesRoot;
    Ref<GameObject> cellsRoot;
    Ref<Text> verdictText, reasonText, sizeText, titleText, toastText, shareCodeText;
    Ref<GameObject> sharePanel, boardsPanel;
    Ref<GameObject> boardsList;
    std::vector<std::pair<Ref<Button>, std::pair<Piece::Kind, int>>> paletteButtons;
    Ref<Button> undoButton, redoButton, shareButton;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    EditorBoard& board();
    // The verdict of the board as it stands, once the solver has given it.
    const pj::Verdict* currentVerdict() const;

    void select(Piece::Kind kind, int templateIndex);
    void changeSize(int step);
    void undo();
    void redo();
    void testPlay();
    void save();
    void share();
    void showBoards();
    void loadBoard(const std::string& file);
    void newBoard();
    void home();
    void toast(const std::string& text);
    // Tests: blocks until the solver's verdict of the board as it stands is ready (the next frame
    // shows it), so a test never races the worker thread.
    void waitForSolver();
    // The cell under a screen point (pixels, y up), or nullopt off the board.
    std::optional<glm::ivec2> cellAt(glm::vec2 px) const;

  private:
    void rebuild();
    void refreshVerdict();
    void pollSolver();
    void handleTouch();

    std::unique_ptr<pj::SolverWorker> solver_;
    std::uint64_t submittedRevision_ = UINT64_MAX;
    std::optional<pj::Verdict> verdict_;
    std::uint64_t verdictRevision_ = UINT64_MAX;
    // The touch under way on the board.
    bool touching_ = false;
    bool dragging_ = false;
    glm::vec2 touchStart_{0.0f};
    int heldPiece_ = -1;
    glm::ivec2 grabOffset_{0};  // cell of the touch minus the held piece's first cell
    glm::ivec2 touchCell_{0};
};

void buildBoardEditorScene(Scene& scene);
void registerBoardEditorScene();

}  // namespace cs::editor
