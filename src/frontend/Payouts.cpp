#include "frontend/Payouts.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/UI.h"
#include "frontend/DelayedCounter.h"
#include "services/LMAnalytics.h"

namespace cs {
namespace {

struct Listener {
    std::weak_ptr<char> owner;
    std::function<void(Currency, int)> fn;
};
std::vector<Listener>& listeners() {
    static std::vector<Listener> l;
    return l;
}

void tell(Currency currency, int balance) {
    // A copy: a listener may add or drop listeners (a screen built or closed in answer).
    std::vector<Listener> now = listeners();
    for (const Listener& l : now)
        if (!l.owner.expired() && l.fn) l.fn(currency, balance);
}

}  // namespace

int Payouts::pay(const Payout& p) {
    SaveData* save = SaveData::Instance.get();
    if (!save) return 0;
    int& balance = p.currency == Currency::Coins ? save->Coins : save->Cash;
    const int before = balance;
    const long long after = static_cast<long long>(before) + p.amount;
    balance = static_cast<int>(std::clamp<long long>(after, INT_MIN, INT_MAX));
    // Saved at once: what was earned must survive a game closed the next moment.
    GSF_SaveLoad::SaveProgress();
    if (!p.reason.empty()) LMAnalytics::NewDesignEvent("payout_" + p.reason, static_cast<float>(p.amount));
    showBalance(p.counter, before, balance);
    tell(p.currency, balance);
    return balance;
}

void Payouts::announce(Currency currency) {
    const SaveData* save = SaveData::Instance.get();
    if (save) tell(currency, currency == Currency::Coins ? save->Coins : save->Cash);
}

void Payouts::showBalance(Text* counter, int from, int balance) {
    if (!counter) return;
    // The counter ends on the new total itself; setting it first would flash the end value.
    if (auto* c = counter->gameObject()->GetComponent<DelayedCounter>())
        c->StartCounting(from, balance);
    else
        counter->text = std::to_string(balance);
}

void Payouts::listen(const Trackable* owner, std::function<void(Currency, int)> fn) {
    if (!owner) return;
    auto& l = listeners();
    std::erase_if(l, [](const Listener& x) { return x.owner.expired(); });
    l.push_back({owner->lifeToken(), std::move(fn)});
}

void Payouts::clearListeners() { listeners().clear(); }

}  // namespace cs
