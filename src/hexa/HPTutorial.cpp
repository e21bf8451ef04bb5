/*
 * Walks a lesson through two parallel lists, leaving one pointer shown and its collider enabled at
 * a time. Start closes everything and then opens the step at `taps`; later calls of TutorialMethod
 * read `taps` again, so the counter has to be advanced before the call.
 */
#include "hexa/HPTutorial.h"

#include <algorithm>

namespace cs {

void HPTutorial::Awake() {
    if (!instance) instance = this;
}

void HPTutorial::Start() {
    DisableAllColliders();
    DisableAllPointers();
    EnableSetting(taps);
}

void HPTutorial::EnableSetting(int index) {
    const int steps = static_cast<int>(handPointers.size());
    const int listed = static_cast<int>(boxColliders.size());
    // Closing first and opening after lets one node serve two steps.
    for (int i = 0; i < std::max(steps, listed); ++i) {
        if (i == index && index < steps) continue;
        if (i < steps && handPointers[static_cast<size_t>(i)])
            handPointers[static_cast<size_t>(i)]->SetActive(false);
        if (i < listed && boxColliders[static_cast<size_t>(i)])
            boxColliders[static_cast<size_t>(i)]->setEnabled(false);
    }
    // With three pointers, index 3 stops here after the loop has closed everything, so a finished
    // lesson leaves the listed colliders disabled.
    if (index < 0 || index >= steps) return;
    if (handPointers[static_cast<size_t>(index)]) handPointers[static_cast<size_t>(index)]->SetActive(true);
    if (index < listed && boxColliders[static_cast<size_t>(index)])
        boxColliders[static_cast<size_t>(index)]->setEnabled(true);
}

void HPTutorial::TutorialMethod() {
    EnableSetting(taps);
}

void HPTutorial::DisableAllPointers() {
    for (auto& p : handPointers)
        if (p) p->SetActive(false);
}

void HPTutorial::DisableAllColliders() {
    for (auto& c : boxColliders)
        if (c) c->setEnabled(false);
}

}  // namespace cs
