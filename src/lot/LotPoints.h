// Stands, slots and the next-level offer: the lot's three purchasable things, their price tags
// (red while cash is short of the price, white from it) and the short light flashes that answer a
// tap. WorldLabels keeps the on-screen parts (price chips, car bars) over their world anchors.
#pragma once
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "lot/LotTypes.h"

namespace cs {

class CarHandler;
class BoxCollider;

// A weak handle to a transform: it reads as empty once its object is gone.
class TransformRef {
  public:
    TransformRef() = default;
    TransformRef(Transform* t) : go_(t ? t->gameObject() : nullptr) {}
    Transform* get() const { return go_ ? go_->transform() : nullptr; }
    Transform* operator->() const { return get(); }
    explicit operator bool() const { return static_cast<bool>(go_); }

  private:
    Ref<GameObject> go_;
};
class MeshRenderer;

// The shared price-tag rule: the price as a plain integer, red below it, white from it.
void refreshPriceTag(Text* text, int price);

class StartPoint : public Component {
  public:
    int StandPrice = 0;
    Ref<GameObject> priceObj;
    Ref<Text> PriceText;
    Ref<GameObject> BorderLinesToEnable;
    Ref<GameObject> ColorObj;
    CurrentParkState CurrentStandSituation = CurrentParkState::NotPurchased;
    TransformRef StartMovingPos;
    TransformRef EndCarStandPos;
    bool isUnlocked = false;
    Ref<CarHandler> CurrentCar;
    Ref<BoxCollider> tapTarget;
    // A car that gave up and is backing down this stand's approach: the next car waits for it to go.
    Ref<CarHandler> leavingCar;

    void OnEnable() override;
    void setPurchaseStatusText();
    void StartLightDecision(Color color);
    void disableColorObj();
};

class DestinationHandler : public Component {
  public:
    Ref<GameObject> priceObj;
    Ref<Text> priceText;
    Ref<GameObject> numObj;
    int ParkPointPrice = 0;
    Ref<GameObject> LineObjsToEnable;
    // No default of its own: an unset field reads as NumOne, so a plain slot must say None.
    cs::Destinationtype Destinationtype = cs::Destinationtype::NumOne;
    cs::Destinationtype SecondryDestinationtype = cs::Destinationtype::None;
    CurrentParkState Parkingsituation = CurrentParkState::NotPurchased;
    DestinationSides DestinationSide = DestinationSides::None;
    TransformRef ParkingPointPos;
    TransformRef ExitBackwordPos;
    TransformRef AfterParkSituationComPos;
    TransformRef initialStartingPos;
    Ref<GameObject> ColorObj;
    bool isUnlocked = false;
    Ref<BoxCollider> tapTarget;
    int navZone = 0;  // the navmesh zone of this bay: only the car sent here drives into it

    bool accepts(Cartype car) const { return slotAccepts(car, Destinationtype, SecondryDestinationtype); }
    void OnEnable() override;
    void checkPurchaseStatus();
    void DestinationLightDecision(Color color);
    void disableColorObj();
};

class NextLevelPurchase : public Component {
  public:
    int nextLevelPrice = 0;
    Ref<GameObject> priceObj;
    Ref<Text> PriceText;
    // The purchase button, a direct child of this object, shown and hidden with the tag.
    Ref<GameObject> purchaseButton;

    void OnEnable() override;
    void setPurchaseStatusText();
    void show(bool shown);
};

// Screen-space widgets that follow world points: each entry is a holder under this object's
// rectangle, shown while its anchor is active in the scene and in front of the camera, and kept
// whole inside the screen. Layers draw in order, so what must stay readable is never covered by
// what merely labels the ground.
class WorldLabels : public Component {
  public:
    enum Layer { Tags = 0, Bars = 1, Numbers = 2 };
    static inline Ref<WorldLabels> instance;
    void Awake() override;
    void LateUpdate() override;
    // A holder of `size` reference pixels over anchor + offset (world units).
    GameObject* add(GameObject* anchor, glm::vec3 offset, glm::vec2 size, const std::string& name,
                    Layer layer = Tags);
    // Screen pixel of an anchor's label (the autoplayer taps there); false when not shown.
    bool screenPoint(const GameObject* anchor, glm::vec2* px) const;
    void place(bool all);

  private:
    struct Entry {
        Ref<GameObject> anchor;
        glm::vec3 offset{0.0f};
        Ref<RectTransform> holder;
        glm::vec2 size{0.0f};
    };
    std::vector<Entry> entries_;
    std::vector<Ref<GameObject>> layers_;
};

}  // namespace cs
