// What an autoplayer does when a full-screen ad covers the board, as a player would: wait for the
// card's close button (the interstitial's countdown, the rewarded clip's end) and press it through
// the touch input, so a recording of the run replays the same press.
#pragma once
#include "engine/Sequence.h"

namespace cs {

// Returns at once when no ad card is showing; gives up after `timeout` seconds of real time.
Sequence CloseShownAd(double timeout = 15.0);

}  // namespace cs
