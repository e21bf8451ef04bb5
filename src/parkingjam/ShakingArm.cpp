/*
 * Each enabling shakes the object's scale and hides it 0.65 s later.
 */
#include "parkingjam/ShakingArm.h"

#include "engine/Tween.h"

namespace cs {

void ShakingArm::OnEnable() {
    Tweens::ShakeScale(transform(), 0.6f, 0.75f, 10);
    Invoke([this] { gameObject()->SetActive(false); }, 0.65);
}

}  // namespace cs
