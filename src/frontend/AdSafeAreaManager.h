// Chooses the banner's reserved area for every AdSafeArea panel and shows the strip behind the
// banner. One per process: the first survives scene changes, later ones remove themselves.
#pragma once
#include <vector>

#include "services/AdSafeArea.h"

namespace cs {

class AdSafeAreaManager : public Component {
  public:
    static inline Ref<AdSafeAreaManager> Instance;
    Ref<GameObject> adSpaceUI;
    std::vector<SimDevice> Sims;
    int SimIdx = 0;

    void Awake() override;
    void ToggleSafeArea();
};

}  // namespace cs
