// Timed sequences as C++20 coroutines. A component starts one with StartCoroutine(seq()); inside,
// `co_await Wait(0.2)` waits game time, `WaitRealtime`, `NextFrame`, `WaitUntil(pred)` and awaiting
// another Sequence nest naturally. The engine resumes them once per frame, after Update.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace cs {

struct WaitState {
    enum class Kind { None, GameTime, RealTime, Frame, Until, Child } kind = Kind::None;
    double until = 0.0;
    long frame = 0;
    std::function<bool()> pred;
};

class Sequence {
public:
    struct promise_type {
        WaitState wait;
        std::coroutine_handle<promise_type> child;   // innermost awaited sequence, if any
        std::coroutine_handle<> continuation;        // parent waiting on us
        bool done = false;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept { h.promise().done = true; }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.promise().done; }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a sequence runs it as a child; the parent resumes when it finishes.
    struct ChildAwaiter {
        Sequence& child;
        bool await_ready() {
            return child.done();
        }
        template <class P>
        bool await_suspend(std::coroutine_handle<P> parent);
        void await_resume() {}
    };
    ChildAwaiter operator co_await() & { return ChildAwaiter{*this}; }
    ChildAwaiter operator co_await() && { return ChildAwaiter{*this}; }

    // Drives the chain one step: resumes the innermost sequence whose wait is over.
    // Returns true when the whole sequence has finished.
    static bool step(Handle root);

private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables. They only record what the sequence waits for; the scheduler checks it.
struct SequenceWait {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

SequenceWait Wait(double seconds);          // game time: stops while timeScale is 0
SequenceWait WaitRealtime(double seconds);  // real time
SequenceWait NextFrame();
SequenceWait waitUntilPredicate(std::function<bool()> pred);

// Waits until pred() holds, checked once per frame. The predicate is taken by reference and copied
// into the wait, so the co_await expression holds no temporary that owns anything: g++ 12 may
// destroy such temporaries twice. A temporary lambda must therefore be trivially destructible
// (capture by reference, or plain numbers by value); one that owns state (a Ref, a string) is
// refused at compile time and must be named first.
template <class P>
SequenceWait WaitUntil(P&& pred) {
    static_assert(std::is_lvalue_reference_v<P> || std::is_trivially_destructible_v<std::remove_cvref_t<P>>,
                  "WaitUntil: name a predicate that owns state before awaiting it (a co_await temporary "
                  "may be destroyed twice)");
    return waitUntilPredicate(std::function<bool()>(pred));
}

template <class P>
bool Sequence::ChildAwaiter::await_suspend(std::coroutine_handle<P> parent) {
    auto& pp = parent.promise();
    pp.wait.kind = WaitState::Kind::Child;
    pp.child = child.h_;
    child.h_.promise().continuation = parent;
    // Start the child right away, as a direct call would.
    step(child.h_);
    if (child.done()) {
        pp.child = {};
        pp.wait.kind = WaitState::Kind::None;
        return false;  // resume the parent immediately
    }
    return true;
}

}  // namespace cs
