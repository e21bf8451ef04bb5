// Opening a mode early with cash: its price (5000 for the lot) unlocks the mode button at once. Too
// little cash shows the "not enough" note for 2 s.
#pragma once
#include <string>

#include "engine/UI.h"

namespace cs {

class PurchasePanel : public Component {
  public:
    std::string modeId;  // the registry entry this panel opens

    Ref<GameObject> LoadingScreen;
    Ref<GameObject> NoVideoAvail;
    Ref<GameObject> NoCoinsAvail;
    Ref<GameObject> CongratsPanel;
    Ref<Button> CarEscapeMode;

    void UnlockwithCoins();
    void LevelSelection();

  private:
    Sequence hideNotesLater();
    Sequence levelSelection();
};

}  // namespace cs
