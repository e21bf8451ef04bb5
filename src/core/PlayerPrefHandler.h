// The two stored preferences of the hexa-parking level flow: the level to play and how many
// levels are open. Each reads 1 until first written; each write is persisted at once.
#pragma once

namespace cs {

class PlayerPrefHandler {
  public:
    PlayerPrefHandler() = delete;

    static int CurrentLevelIndex();
    static void CurrentLevelIndex(int value);

    static int UnlockedLevels();
    static void UnlockedLevels(int value);
};

}  // namespace cs
