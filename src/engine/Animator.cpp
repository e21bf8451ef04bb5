/*
 * Records each trigger, bool and played state before calling its hook, so a hook that reads the
 * animator back already finds the new entry; a bool that was never set reads as false.
 */
#include "engine/Animator.h"

namespace cs {

void Animator::SetTrigger(const std::string& name) {
    triggers_.push_back(name);
    if (onTrigger) onTrigger(name);
}

void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
    if (onBool) onBool(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::Play(const std::string& state) {
    states_.push_back(state);
    if (onPlay) onPlay(state);
}

}  // namespace cs
