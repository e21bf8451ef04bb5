// The editor's screen, frame by frame: touches on the grid place, turn, move and remove pieces;
// the verdict shows "Thinking…" until the solver's answer for this very board arrives; SHARE is
// refused until then and then copies the code; TEST PLAY hands the board to the parking-jam scene;
// PLAY A CODE refuses a damaged clipboard and plays a good one.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "editor/BoardFiles.h"
#include "editor/CodePanel.h"
#include "editor/EditorScreen.h"
#include "editor/SharedCodes.h"
#include "engine/Clipboard.h"
#include "parkingjam/board/BoardCode.h"
#include "support/EngineFixture.h"

namespace cs::editor {
namespace {

class EditorScreenTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Clipboard::resetForTests();
        editorSession() = EditorSession{};
        registerBoardEditorScene();
        SceneManager::Register("ParkingJam", [](Scene&) {});
        SceneManager::Register("MainMenu", [](Scene&) {});
        SceneManager::LoadSceneNow(kEditorScene);
        frames(3);
        ctrl = EditorController::instance.get();
        ASSERT_NE(ctrl, nullptr);
    }
    void TearDown() override {
        editorSession() = EditorSession{};
        EngineFixture::TearDown();
    }
    glm::vec2 cell(int c, int r) {
        GameObject* go = GameObject::Find("Cell_" + std::to_string(c) + "_" + std::to_string(r));
        EXPECT_NE(go, nullptr);
        const Rect rect = go->GetComponent<RectTransform>()->screenRect();
        return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    }
    void drag(glm::vec2 from, glm::vec2 to) {
        Input::pointerDown(0, from);
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            Input::pointerMove(0, from + (to - from) * (static_cast<float>(i) / 6.0f));
            frames(1);
        }
        Input::pointerUp(0, to);
        frames(1);
    }
    // Frames until the solver's verdict for the board as it stands is on screen.
    void settle() {
        ctrl->waitForSolver();
        frames(1);
        ASSERT_NE(ctrl->currentVerdict(), nullptr);
    }
    std::string verdict() { return ctrl->verdictText->text; }

    EditorController* ctrl = nullptr;
};

TEST_F(EditorScreenTest, TouchesPlaceTurnMoveAndRemovePieces) {
    EditorBoard& b = ctrl->board();
    ASSERT_EQ(b.cols(), 6);
    tap(cell(0, 0));
    ASSERT_EQ(b.pieces().size(), 1u);
    EXPECT_EQ(b.pieces()[0].facing, pj::Facing::PosZ);
    tap(cell(0, 1));  // on the piece: a quarter turn
    EXPECT_EQ(b.pieces()[0].facing, pj::Facing::PosX);
    drag(cell(1, 0), cell(4, 3));  // held by its second cell: lands with that cell under the finger
    EXPECT_EQ(b.pieces()[0].col, 3);
    EXPECT_EQ(b.pieces()[0].row, 3);
    const Rect board = ctrl->boardArea->screenRect();
    drag(cell(3, 3), {board.x + board.width * 0.5f, board.y - 60.0f});  // off the board
    EXPECT_TRUE(b.pieces().empty());
    EXPECT_EQ(verdict(), "Tap the grid to place a vehicle");
    ctrl->undo();
    EXPECT_EQ(b.pieces().size(), 1u);
}

TEST_F(EditorScreenTest, TheVerdictFollowsTheBoardAndShareWaitsForIt) {
    // Cones above and below column 2, then a hatchback between them: no way out.
    ctrl->select(Piece::Kind::Hurdle, 0);
    tap(cell(2, 0));
    tap(cell(2, 5));
    ctrl->select(Piece::Kind::Vehicle, 0);
    tap(cell(2, 2));
    EXPECT_EQ(verdict(), "Thinking…");
    ctrl->share();
    EXPECT_TRUE(Clipboard::copied().empty()) << "no code before the board is proven";
    settle();
    EXPECT_EQ(verdict(), "No way out for the hatchback");
    EXPECT_EQ(ctrl->reasonText->text, "A hurdle blocks its lane both ways");
    ctrl->share();
    EXPECT_TRUE(Clipboard::copied().empty()) << "a board with no way out is not shared";
    EXPECT_FALSE(ctrl->sharePanel->activeSelf());
    // Drag the top cone off the board: the way up opens.
    const Rect board = ctrl->boardArea->screenRect();
    drag(cell(2, 5), {board.x + board.width * 0.5f, board.y + board.height + 80.0f});
    EXPECT_EQ(verdict(), "Thinking…");
    settle();
    EXPECT_EQ(verdict(), "Solvable in 1 move");
    ctrl->share();
    EXPECT_EQ(Clipboard::copied().size(), 1u);
    EXPECT_TRUE(ctrl->sharePanel->activeSelf());
}

TEST_F(EditorScreenTest, ShareCopiesTheCodeOfTheProvenBoardAndTestPlayHandsItOver) {
    tap(cell(0, 0));
    ctrl->select(Piece::Kind::Vehicle, 6);
    tap(cell(3, 2));
    settle();
    ctrl->share();
    ASSERT_EQ(Clipboard::copied().size(), 1u);
    const std::string code = Clipboard::copied().back();
    EXPECT_EQ(ctrl->shareCodeText->text, code);
    const pj::DecodedBoard back = pj::decodeBoardCode(code, boardTemplates());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.level.vehiclePrefabIndexArr.size(), 2u);

    ctrl->testPlay();
    const auto& handed = GameManager::Instance().handedBoard;
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->code, code);
    EXPECT_EQ(handed->returnScene, kEditorScene);
    EXPECT_EQ(handed->optimum, 2);
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "ParkingJam");
    // Back from the test play, the board is as it was left.
    SceneManager::LoadSceneNow(kEditorScene);
    frames(2);
    EXPECT_EQ(EditorController::instance->board().pieces().size(), 2u);
}

TEST_F(EditorScreenTest, SavedBoardsAreListedAndLoadBackWithTheirProof) {
    tap(cell(0, 0));
    ctrl->select(Piece::Kind::Vehicle, 5);
    tap(cell(2, 1));
    settle();
    ctrl->save();
    const std::vector<SavedBoard> saved = listBoards(boardsFolder());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].title, "BOARD 1");
    EXPECT_EQ(saved[0].optimum, 2);
    EXPECT_EQ(saved[0].code, pj::encodeBoardCode(ctrl->board().record(), boardTemplates()));
    EXPECT_EQ(ctrl->titleText->text, "BOARD 1");

    ctrl->newBoard();
    EXPECT_TRUE(ctrl->board().pieces().empty());
    EXPECT_EQ(ctrl->titleText->text, "NEW BOARD");
    ctrl->showBoards();
    frames(1);
    EXPECT_TRUE(ctrl->boardsPanel->activeSelf());
    ASSERT_NE(GameObject::Find("Board_0"), nullptr);
    ctrl->loadBoard(saved[0].file);
    EXPECT_EQ(ctrl->board().pieces().size(), 2u);
    EXPECT_EQ(ctrl->titleText->text, "BOARD 1");
    EXPECT_FALSE(ctrl->boardsPanel->activeSelf());
    settle();
    EXPECT_EQ(verdict(), "Solvable in 2 moves");
}

TEST_F(EditorScreenTest, PlayACodeRefusesADamagedClipboardAndPlaysAGoodOne) {
    struct Case {
        std::string clipboard;
        std::string status;  // the start of what the panel says
    };
    const std::string good = pj::encodeBoardCode(loadLevelPack(std::string(CURBSIDE_SOURCE_DIR) + "/content/parkingjam/levels.json").at(4),
                                                 boardTemplates());
    std::string damaged = good;
    damaged[2] = damaged[2] == 'A' ? 'B' : 'A';
    for (const Case& c : {Case{"", "Copy a board code first"}, Case{damaged, "Refused - damaged code"},
                          Case{"HELLO WORLD!", "Refused - damaged code"}}) {
        Clipboard::setText(c.clipboard);
        CodePanel* panel = openCodePanel("MainMenu");
        frames(2);
        EXPECT_EQ(panel->statusText->text.rfind(c.status, 0), 0u) << panel->statusText->text;
        EXPECT_FALSE(panel->playButton->activeSelf());
        panel->close();
        frames(1);
    }
    Clipboard::setText(good);
    CodePanel* panel = openCodePanel("MainMenu");
    panel->waitForSolver();
    frames(1);
    ASSERT_TRUE(panel->playButton->activeSelf());
    EXPECT_EQ(panel->statusText->text.rfind("Solvable in", 0), 0u);
    panel->play();
    ASSERT_TRUE(GameManager::Instance().handedBoard.has_value());
    EXPECT_EQ(GameManager::Instance().handedBoard->code, good);
    EXPECT_EQ(GameManager::Instance().handedBoard->origin, "code");
}

}  // namespace
}  // namespace cs::editor
