/*
 * Swaps a button's caption for a running ring of dots while a rewarded video is pending. Attach
 * builds the hidden ring, BeginWaiting locks the button and starts the clock, and Outcome routes a
 * status to the buttons with the same reward index. EndWaiting undoes the lock on a final status,
 * a timeout or a disable.
 */
#include "parkingjam/RewardedButton.h"

#include <cmath>

#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/Widgets.h"

namespace cs {

namespace {
constexpr int kDots = 8;
constexpr float kTau = 6.2831853f;
}  // namespace

void RewardedButton::Awake() {
    if (!button) button = GetComponent<Button>();
}

RewardedButton* RewardedButton::Attach(Button* b, int rewardIndex) {
    if (!b) return nullptr;
    auto* rb = b->gameObject()->AddComponent<RewardedButton>();
    rb->button = b;
    rb->rewardIndex = rewardIndex;
    Transform* face = b->transform()->Find("Face");
    Transform* parent = face ? face : b->transform();
    if (Transform* label = parent->Find("Label")) rb->caption = label->gameObject();
    // A ring of dots whose bright spot runs round: reads as "loading" without rotating anything.
    GameObject* ring = ui::node(parent, "Spinner")->gameObject();
    const float r = 38.0f;
    for (int i = 0; i < kDots; ++i) {
        const float a = kTau * static_cast<float>(i) / kDots;
        // Sine for x and cosine for y put dot 0 at (0, 38) and dot 2 at (38, 0).
        Image* d = ui::box(ring->transform(), "Dot" + std::to_string(i), {0.5f, 0.5f}, {20, 20},
                           Color::white(), 10.0f, {r * std::sin(a), r * std::cos(a)});
        d->raycastTarget = false;
        rb->dots.emplace_back(d);
    }
    ring->SetActive(false);
    rb->spinner = ring;
    return rb;
}

void RewardedButton::BeginWaiting() {
    waiting_ = true;
    shown_ = false;
    // Unscaled time keeps the timeout running while the game's time scale is zero.
    since_ = Time::unscaledTime;
    if (button) button->interactable = false;
    if (caption) caption->SetActive(false);
    if (spinner) spinner->SetActive(true);
}

void RewardedButton::EndWaiting() {
    waiting_ = false;
    if (button) button->interactable = true;
    if (caption) caption->SetActive(true);
    if (spinner) spinner->SetActive(false);
}

void RewardedButton::OnOutcome(const std::string& status) {
    if (!waiting_) return;
    if (status == "succeeded") {
        // The clip is up but not finished, so the button stays locked until a later status.
        shown_ = true;
        return;
    }
    EndWaiting();
}

void RewardedButton::Outcome(int rewardIndex, const std::string& status) {
    for (RewardedButton* b : FindObjectsOfType<RewardedButton>(true))
        if (b->rewardIndex == rewardIndex) b->OnOutcome(status);
}

void RewardedButton::Update() {
    if (!waiting_) return;
    // Applies only before the clip comes up, since a clip may run longer than answerTimeout.
    if (!shown_ && Time::unscaledTime - since_ > answerTimeout) {
        EndWaiting();
        return;
    }
    spin_ += Time::unscaledDeltaTime * 1.6;
    const double head = std::fmod(spin_, 1.0) * kDots;
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        double behind = head - i;
        if (behind < 0) behind += kDots;
        // Brightness fades over four dots behind the head: with head at 2.0, dot 2 gets 1.0, dot 1
        // about 0.81, dot 0 about 0.63, and dot 3, wrapped to 7 behind, the floor of 0.25.
        if (Image* d = dots[static_cast<size_t>(i)].get())
            d->color.a = static_cast<float>(0.25 + 0.75 * std::max(0.0, 1.0 - behind / 4.0));
    }
}

void RewardedButton::OnDisable() {
    // A panel closed while its video was pending opens again with the button ready.
    if (waiting_) EndWaiting();
}

}  // namespace cs
