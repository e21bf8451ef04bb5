// The lot's taps: InputTouchManager casts a ray on every first-touch press and hands stands, slots
// and purchase buttons to their handlers; ParkedLotHandler matches the selected car with the slot
// and sends it, or refuses with a red flash, a sound and a pulse.
#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Object.h"

namespace cs {

class GameController;
class StartPoint;
class DestinationHandler;
class ParkedLotHandler;

class InputTouchManager : public Component {
  public:
    static inline Ref<InputTouchManager> instance;
    Ref<ParkedLotHandler> ParkedLotRef;
    Ref<GameController> gameControllerRf;
    Ref<StartPoint> CurrentPoint;

    void Awake() override;
    void Update() override;
    // The tap at a screen point, as the frame's press would handle it.
    void tapAt(glm::vec2 px);
    void resets();
};

class ParkedLotHandler : public Component {
  public:
    Ref<InputTouchManager> inputRef;
    std::shared_ptr<const AudioClip> rightDesClip, WrongDesClip, CarClick;
    Ref<AudioSource> thissource;

    void Start() override;
    void PlaceingADesiredCar(StartPoint* currentpoint, DestinationHandler* currentPlace);
    void CarCanGo(StartPoint* startPoint, DestinationHandler* des);
    void onWronGPlaceClick(DestinationHandler* currentPlace);
    void play(const std::shared_ptr<const AudioClip>& clip);
};

}  // namespace cs
