// What a player keeps of each hexa level, in the stored preferences: the best stars ("HexaStars" +
// level) and the fewest taps of a win ("HexaBestTaps" + level), and the rule that turns taps into
// stars: three within a tap and its undo of the optimum, two up to twice the optimum, one otherwise.
#pragma once

namespace cs {

// Taps that still win three stars on a level whose optimum is `optimal`; 0 when it is unknown.
int threeStarTaps(int optimal);
int starsForTaps(int taps, int optimal);

// Best stars won on a level, 0 when never won.
int hexaStars(int level);
// Keeps the better of the stored and the new count.
void recordHexaStars(int level, int stars);
// Fewest taps of a win on a level, 0 when never won (or won before the count was kept).
int hexaBestTaps(int level);
// Keeps the fewer of the stored and the new count; returns the best now stored.
int recordHexaBestTaps(int level, int taps);

}  // namespace cs
