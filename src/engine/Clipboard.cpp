/*
 * Each copy goes to a record, to a local string and to the backend's setter if there is one; reads
 * prefer the backend's getter over the local string.
 */
#include "engine/Clipboard.h"

namespace cs {
namespace {

struct State {
    Clipboard::Backend backend;
    std::string local;
    std::vector<std::string> copied;
};

State& st() {
    static State s;
    return s;
}

}  // namespace

void Clipboard::setText(const std::string& text) {
    State& s = st();
    s.copied.push_back(text);
    s.local = text;
    if (s.backend.set) s.backend.set(text);
}

std::string Clipboard::text() {
    State& s = st();
    return s.backend.get ? s.backend.get() : s.local;
}

void Clipboard::setBackend(Backend backend) { st().backend = std::move(backend); }
const std::vector<std::string>& Clipboard::copied() { return st().copied; }
// The installed backend stays in place; only the text and the record are emptied.
void Clipboard::resetForTests() {
    State& s = st();
    s.local.clear();
    s.copied.clear();
}

}  // namespace cs
