// The six vehicle and six trail packs as the progress record keeps them: creating the lists from
// the scene prices, and repairing lists a save file brought in the wrong shape.
#pragma once
#include <string>
#include <vector>

#include "core/SaveData.h"

namespace cs::store_packs {

inline constexpr int kPackCount = static_cast<int>(kSavedPacks);

// Entry i: the scene price i, locked unless it is the first pack.
template <class Attr>
SharedList<Attr> create(const std::vector<int>& scenePrices) {
    auto list = std::make_shared<std::vector<Attr>>();
    for (int i = 0; i < kPackCount; ++i) {
        Attr a;
        a.Price = i < static_cast<int>(scenePrices.size()) ? scenePrices[static_cast<std::size_t>(i)] : 0;
        a.Locked = i != 0;
        list->push_back(a);
    }
    return list;
}

// A list that is missing or short is completed with fresh entries, a long one is cut to six, and a
// negative price (never a price a pack was sold at) is not "owned": it takes the scene price again
// and the pack is locked. A positive price always reads as locked. Returns whether anything changed.
template <class Attr>
bool normalise(SharedList<Attr>& list, const std::vector<int>& scenePrices) {
    bool changed = false;
    if (!list) {
        list = std::make_shared<std::vector<Attr>>();
        changed = true;
    }
    const SharedList<Attr> fresh = create<Attr>(scenePrices);
    if (list->size() > static_cast<std::size_t>(kPackCount)) {
        list->resize(kPackCount);
        changed = true;
    }
    while (list->size() < static_cast<std::size_t>(kPackCount)) {
        list->push_back((*fresh)[list->size()]);
        changed = true;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        Attr& a = (*list)[i];
        if (a.Price < 0) {
            a = (*fresh)[i];
            a.Locked = a.Price != 0;
            changed = true;
        }
        if (a.Price > 0 && !a.Locked) {
            a.Locked = true;
            changed = true;
        }
    }
    return changed;
}

// A selection outside 0..5, or of a pack the player does not own, falls back to the first pack,
// which every player owns; otherwise a board would show no body or a look nobody paid for.
bool normaliseSelection(SaveData& save);

inline std::string priceText(int price) {
    return std::to_string(price);
}

}  // namespace cs::store_packs
