// Audio: global pause and master volume, and the AudioSource component. The device backend plays
// clips; the null backend records what played so tests can assert on it.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"

namespace cs {

class AudioListener {
public:
    static inline bool pause = false;
    static inline float volume = 1.0f;
};

}  // namespace cs
