// Hub events: modules subscribe, the game raises. An event without subscribers is simply not
// raised, so no hub call fails for lack of a module.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace cs {

template <class... Args>
class LMEvent {
public:
    using Handler = std::function<void(Args...)>;
    int Subscribe(Handler h) {
        handlers_.push_back({nextId_, std::move(h)});
        return nextId_++;
    }
    void Unsubscribe(int id) { std::erase_if(handlers_, [id](auto& e) { return e.first == id; }); }
    bool hasSubscribers() const { return !handlers_.empty(); }
    int subscriberCount() const { return static_cast<int>(handlers_.size()); }
    void Raise(Args... args) {
        auto copy = handlers_;  // a handler may unsubscribe
        for (auto& [id, h] : copy) h(args...);
    }
    void Clear() { handlers_.clear(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace cs
