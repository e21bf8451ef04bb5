// The one way the game pays the player: every coin and cash reward goes through Payouts::pay, which
// credits the save, keeps it on disk, reports it to analytics and shows it on the counter given.
// Screens that show a balance listen, so every counter follows every payout.
#pragma once
#include <functional>
#include <string>

#include "engine/Ref.h"

namespace cs {

class Text;

enum class Currency { Coins, Cash };

struct Payout {
    Currency currency = Currency::Coins;
    int amount = 0;
    // What it pays for, reported as the design event "payout_<reason>" with the amount as its value
    // (empty: not reported).
    std::string reason;
    // Counts from the old balance to the new one (its DelayedCounter), or shows the new one at once.
    Text* counter = nullptr;
};

namespace Payouts {

// Credits the save (a balance never wraps past the largest int) and returns the new balance; with no
// progress record loaded, pays nothing and returns 0.
int pay(const Payout& payout);
// Shows `balance` on `counter`, counting up from `from` where the label has a DelayedCounter.
void showBalance(Text* counter, int from, int balance);
// Tells the listeners the balance now in the save: after a purchase spent some, so every counter on
// screen follows the spending as it follows a payout.
void announce(Currency currency);
// Heard after every payout and announced purchase while `owner` lives.
void listen(const Trackable* owner, std::function<void(Currency, int balance)> fn);
void clearListeners();

}  // namespace Payouts
}  // namespace cs
