/*
 * A missing entry is skipped but still costs its delay, and the whole object carrying this
 * component is destroyed at the end.
 */
#include "frontend/EnableComponentsInOrder.h"

namespace cs {

void EnableComponentsInOrder::Start() {
    StartCoroutine(reveal());
}

Sequence EnableComponentsInOrder::reveal() {
    co_await WaitRealtime(delayValue);
    for (auto& ref : componentsToEnableWithDelay) {
        if (ref) ref->SetActive(true);
        co_await WaitRealtime(delayValue);
    }
    gameObject()->Destroy();
}

}  // namespace cs
