// Animation controller stand-in: named triggers and bools, states played by name, a playback
// speed. Procedural animations hook in through onTrigger/onBool/onPlay (a template wires a short
// tween to "left", say); everything set is recorded so tests can assert what fired.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace cs {

class Animator : public Component {
public:
    float speed = 1.0f;

    void SetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void Play(const std::string& state);

    std::function<void(const std::string&)> onTrigger;
    std::function<void(const std::string&, bool)> onBool;
    std::function<void(const std::string&)> onPlay;

    const std::vector<std::string>& triggersFired() const { return triggers_; }
    const std::vector<std::string>& statesPlayed() const { return states_; }

private:
    std::map<std::string, bool> bools_;
    std::vector<std::string> triggers_;
    std::vector<std::string> states_;
};

// Haptic feedback; the desktop has no motor, so pulses are counted (tests read the count).
class Haptics {
public:
    static void MediumImpact() { ++pulses_; }
    static int pulses() { return pulses_; }
    static void reset() { pulses_ = 0; }

private:
    static inline int pulses_ = 0;
};

}  // namespace cs
