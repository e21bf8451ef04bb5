// Opening a mode early with cash: 5000 cash unlock the mode button at once. Too little cash shows
// the "not enough" note for 2 s.
#pragma once
#include "engine/UI.h"

namespace cs {

class PurchasePanel : public Component {
  public:
    static constexpr int kUnlockPrice = 5000;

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
