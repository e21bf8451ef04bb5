// The three-toggle gate: the button opens only with all three on.
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "frontend/TogglesCheck.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

using test::EngineFixture;

// Puts a Button and a TogglesCheck on one object, passes three Toggle callbacks into OnSwitch, and
// checks the button and the running count after the toggles flip.
class TogglesCheckGate : public EngineFixture {};

TEST_F(TogglesCheckGate, OpensOnlyWhileAllThreeAreOn) {
    GameObject* go = GameObject::Create("Confirm");
    auto* button = go->AddComponent<Button>();
    auto* check = go->AddComponent<TogglesCheck>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* t = GameObject::Create("Tick" + std::to_string(i))->AddComponent<Toggle>();
        t->AddListener([check](bool on) { check->OnSwitch(on); });
        toggles.push_back(t);
    }
    // The closed state is read only after one frame has run.
    frames(1);
    EXPECT_FALSE(button->interactable);
    std::vector<bool> seen;
    for (auto* t : toggles) {
        t->setIsOn(true);
        seen.push_back(button->interactable);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
    // The middle toggle goes off, not the last one switched on: the count must fall from 3 to 2
    // and shut the button whichever toggle it is.
    toggles[1]->setIsOn(false);
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(check->_nbToggleOn, 2);
    toggles[1]->setIsOn(true);
    EXPECT_TRUE(button->interactable);
}

}  // namespace
}  // namespace cs
