/*
 * Sets a saved pack selection back to 0 unless it names a listed pack whose price is 0, which is
 * how ownership is recorded.
 */
#include "frontend/StorePacks.h"

namespace cs::store_packs {

namespace {
template <class Attr>
bool fixSelection(std::int32_t& current, const SharedList<Attr>& list) {
    const bool inRange = current >= 0 && current < kPackCount;
    const bool owned = inRange && list && current < static_cast<int>(list->size()) &&
                       (*list)[static_cast<std::size_t>(current)].Price == 0;
    if (current == 0 || owned) return false;
    current = 0;
    return true;
}
}  // namespace

bool normaliseSelection(SaveData& save) {
    bool changed = fixSelection(save.currentVehiclePack, save.vehiclesPack);
    // Unlike ||, this form still repairs the trail selection when the vehicle selection has
    // already changed.
    changed |= fixSelection(save.currentTrailPack, save.trailsPack);
    return changed;
}

}  // namespace cs::store_packs
