/*
 * Sets the barrier's facing flag from its rotation when it is enabled, accepting two spellings of
 * each heading but zero; at some other angle no flag is set.
 */
#include "parkingjam/Hurdle.h"

#include <glm/gtx/norm.hpp>

namespace cs {

namespace {
// The squared limit allows a distance of 0.00001.
bool sameAngles(const glm::vec3& a, const glm::vec3& b) {
    return glm::length2(a - b) < 1e-10f;
}
}  // namespace

void Hurdle::OnEnable() {
    const glm::vec3 e = transform()->eulerAngles();
    if (sameAngles(e, {0, 0, 0}))
        forwardAlongPositiveZ = true;
    else if (sameAngles(e, {0, -180, 0}) || sameAngles(e, {0, 180, 0}))
        forwardAlongNegativeZ = true;
    else if (sameAngles(e, {0, 90, 0}) || sameAngles(e, {0, -270, 0}))
        forwardAlongPositiveX = true;
    else if (sameAngles(e, {0, 270, 0}) || sameAngles(e, {0, -90, 0}))
        forwardAlongNegativeX = true;
}

}  // namespace cs
