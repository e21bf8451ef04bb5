/*
 * Closes the house ad card on display with a simulated tap on its close button. CloseShownAd waits
 * until the button can be pressed with no reward pending, the card is gone or the timeout has
 * passed, then sends pointer down and up one frame apart. With no card or no pressable button it
 * sends nothing.
 */
#include "services/AdDismissal.h"

#include <optional>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UISystem.h"
#include "services/HouseAdService.h"

namespace cs {
namespace {

bool cardShowing() {
    HouseAdService* s = HouseAdService::current();
    return s && s->cardShowing();
}

// The close button's centre once a touch there would press it and nothing is left to earn.
std::optional<glm::vec2> closePoint() {
    HouseAdService* s = HouseAdService::current();
    if (!s || !s->cardShowing() || s->rewardPending()) return std::nullopt;
    Button* b = s->closeButton();
    auto* rt = b ? b->GetComponent<RectTransform>() : nullptr;
    if (!rt || !b->isActiveAndEnabled() || !b->isInteractable()) return std::nullopt;
    const Rect r = UISystem::drawnRect(rt);
    const glm::vec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    // Anything drawn over the button would take the tap instead.
    if (UISystem::hitTest(c) != b) return std::nullopt;
    return c;
}

}  // namespace

Sequence CloseShownAd(double timeout) {
    if (!cardShowing()) co_return;
    const double t0 = Time::realtimeSinceStartup;
    auto ready = [t0, timeout] {
        return !cardShowing() || closePoint().has_value() || Time::realtimeSinceStartup - t0 > timeout;
    };
    co_await WaitUntil(ready);
    // Asked again because the wait also ends on a vanished card or a timeout.
    const std::optional<glm::vec2> at = closePoint();
    if (!at) co_return;
    Input::pointerDown(0, *at);
    co_await NextFrame();
    Input::pointerUp(0, *at);
    co_await NextFrame();
}

}  // namespace cs
