/*
 * Runs one counting coroutine at a time: a new StartCounting stops the running one before it
 * begins its own.
 */
#include "frontend/DelayedCounter.h"

#include <algorithm>
#include <string>

namespace cs {

void DelayedCounter::Start() { takeOwnParts(); }

void DelayedCounter::takeOwnParts() {
    if (!textUi) textUi = GetComponent<Text>();
    if (!animator) animator = GetComponent<Animator>();
    if (!audioSfx) audioSfx = GetComponent<AudioSource>();
}

void DelayedCounter::StartCounting(int start, int end) {
    // Counting may be asked for before Start has run, so the parts are looked up here too.
    if (!textUi) takeOwnParts();
    if (animator) animator->speed = 2.0f;
    if (counting_) StopCoroutine(countId_);
    counting_ = false;
    countId_ = StartCoroutine(count(start, end));
}

Sequence DelayedCounter::count(int start, int end) {
    counting_ = true;
    if (audioSfx) {
        audioSfx->loop = true;
        audioSfx->Play();
    }
    // Whole steps only: 0 -> 250 shows 0, 5, ..., 250; 100 -> 175 steps by 1.
    const int step = std::max((end - start) / 50, 1);
    // A step that misses the target stops short, and the line after the loop writes the exact end:
    // 0 to 199 steps by 3 and reaches 198 first. An end below the start skips the loop.
    for (int v = start; v <= end; v += step) {
        if (textUi) textUi->text = std::to_string(v);
        if (animator) animator->Play("BLINK");
        co_await WaitRealtime(countingDelay);
    }
    if (textUi) textUi->text = std::to_string(end);
    if (audioSfx) audioSfx->Stop();
    counting_ = false;
}

}  // namespace cs
