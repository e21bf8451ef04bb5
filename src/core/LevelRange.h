// "A-B" or "N" as a range of level numbers within 1..count, as the autoplayers' --levels take it.
#pragma once
#include <cstdio>
#include <string>

namespace cs {

// False, leaving first and last alone, when the text is malformed or the range is empty or outside.
inline bool parseLevelRange(const std::string& text, int count, int& first, int& last) {
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d-%d%c", &a, &b, &tail) == 2) {
    } else if (std::sscanf(text.c_str(), "%d%c", &a, &tail) == 1) {
        b = a;
    } else {
        return false;
    }
    if (a < 1 || b > count || a > b) return false;
    first = a;
    last = b;
    return true;
}

}  // namespace cs
