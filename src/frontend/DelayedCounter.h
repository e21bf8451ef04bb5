// A number label that counts up to its target in at most 50 visible steps, blinking and ticking as
// it goes; used on the completion panels. Counting runs in real time, so a paused game still counts.
#pragma once
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace cs {

class DelayedCounter : public Component {
public:
    float countingDuration = 2.0f;
    float countingDelay = 0.1f;
    Ref<Text> textUi;
    Ref<Animator> animator;
    Ref<AudioSource> audioSfx;

    void Start() override;
    void StartCounting(int start, int end);
    bool counting() const { return counting_; }

private:
    void takeOwnParts();
    Sequence count(int start, int end);
    int countId_ = 0;
    bool counting_ = false;
};

}  // namespace cs
