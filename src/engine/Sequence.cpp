/*
 * Decides when a suspended coroutine may go on, and moves a chain of nested ones forward. The wait
 * builders turn a delay into an absolute due time or frame number, which the awaiting coroutine
 * keeps in its promise. step() checks that record and resumes the innermost coroutine once it is
 * met.
 */
#include "engine/Sequence.h"

#include "engine/Time.h"

namespace cs {
namespace {
constexpr double kEpsilon = 1e-6;

bool ready(WaitState& w) {
    switch (w.kind) {
        case WaitState::Kind::None: return true;
        case WaitState::Kind::GameTime: return Time::time + kEpsilon >= w.until;
        case WaitState::Kind::RealTime: return Time::unscaledTime + kEpsilon >= w.until;
        case WaitState::Kind::Frame: return Time::frameCount >= w.frame;
        case WaitState::Kind::Until: return !w.pred || w.pred();
        case WaitState::Kind::Child: return false;
    }
    return true;
}
}  // namespace

SequenceWait Wait(double seconds) {
    SequenceWait w;
    w.state.kind = WaitState::Kind::GameTime;
    w.state.until = Time::time + seconds;
    return w;
}

SequenceWait WaitRealtime(double seconds) {
    SequenceWait w;
    w.state.kind = WaitState::Kind::RealTime;
    w.state.until = Time::unscaledTime + seconds;
    return w;
}

SequenceWait NextFrame() {
    SequenceWait w;
    w.state.kind = WaitState::Kind::Frame;
    w.state.frame = Time::frameCount + 1;
    return w;
}

SequenceWait waitUntilPredicate(std::function<bool()> pred) {
    SequenceWait w;
    w.state.kind = WaitState::Kind::Until;
    w.state.pred = std::move(pred);
    return w;
}

bool Sequence::step(Handle root) {
    if (!root || root.promise().done) return true;
    // Find the innermost active sequence.
    Handle h = root;
    while (h.promise().wait.kind == WaitState::Kind::Child && h.promise().child) h = h.promise().child;
    while (true) {
        auto& p = h.promise();
        if (p.done) break;
        if (!ready(p.wait)) return false;
        // Cleared before resuming, because the body's next co_await writes its new wait into this
        // same field.
        p.wait = WaitState{};
        h.resume();
        if (!p.done) return false;
        // Finished: hand control back to the parent in the same frame.
        if (h == root) break;
        auto parent = Handle::from_address(p.continuation.address());
        parent.promise().child = {};
        // ready() refuses a Child wait, so without this reset the parent would stay suspended.
        parent.promise().wait = WaitState{};
        h = parent;
    }
    return root.promise().done;
}

}  // namespace cs
