/*
 * Builds the car-park management scene from level records and wires its parts together. The
 * records come from a store that reads the level file once, or from an override set beforehand.
 * Scenery, stands and slots are made for the level being played, while the other levels contribute
 * their numbers and record alone. The world labels are created first because price tags and cars
 * hang their chips on them, and the car pools come after the controller, supply and input objects
 * that they point to. Tutorial hint points gathered during the level build are passed to the UI
 * builder at the end.
 */
#include "scenes/LotManagementScene.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UiAutomation.h"
#include "engine/Widgets.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotAutoplayer.h"
#include "lot/LotInput.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"
#include "lot/LotVisuals.h"
#include "lot/StartStandHandler.h"
#include "core/AppOptions.h"

namespace cs {

namespace {

namespace pal = ui::palette;
using lotviz::block;

// The flag records that loading was attempted, so an empty list can be a finished result.
struct LotContentStore {
    bool loaded = false;
    std::vector<LotLevelRecord> levels;
};

LotContentStore& store() {
    static LotContentStore s;
    return s;
}

glm::quat yawQuat(float yaw) {
    return eulerToQuat({0.0f, yaw, 0.0f});
}

// Position and rotation are set in world space after parenting, so coordinates from the record
// hold wherever the parent stands. Setting them as local values would add the stand's or slot's
// own position a second time.
Transform* marker(Transform* parent, const std::string& name, glm::vec3 worldPos, float yaw) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setPosition(worldPos);
    g->transform()->setRotation(yawQuat(yaw));
    return g->transform();
}

// The size is given as width and depth on the ground. The material has to be marked transparent
// for the 0.45 alpha to show, and the plate stays hidden until something flashes it.
GameObject* flashPlate(Transform* parent, glm::vec3 localPos, glm::vec2 size) {
    GameObject* g = block(parent, "ColorObj", localPos, {size.x, 0.02f, size.y}, Color(0, 1, 0, 0.45f), true);
    g->GetComponent<MeshRenderer>()->material.transparent = true;
    g->SetActive(false);
    return g;
}

// A price chip over a world anchor: dark plate, cash icon, the price in white or red. Narrow and
// low on the ground, under the bars of the cars beside it.
Text* priceChip(WorldLabels& labels, GameObject* anchor, glm::vec3 offset, const std::string& name,
                float width = 176) {
    // The text box scales with the chip: at the default width of 176 it is about 109 wide, which
    // leaves the left part for the cash icon.
    GameObject* holder = labels.add(anchor, offset, {width, 74}, name);
    Image* plate =
        ui::fill(holder->transform(), "Plate", {0, 0}, {1, 1}, Color(0.11f, 0.14f, 0.2f, 0.92f), 32);
    plate->outline = Color(1, 1, 1, 0.9f);
    plate->outlineWidth = 4;
    ui::icon(plate->transform(), "Cash", "cash", {0.2f, 0.5f}, {52, 52}, Color::white());
    Text* t =
        ui::label(plate->transform(), "Price", "0", {0.62f, 0.5f}, {width * 0.62f, 60}, 42, Color::white());
    t->outlineColor = Color(0, 0, 0, 0.6f);
    t->outlineWidth = 2;
    return t;
}

// The 3D part of a price tag: a post with a sign, and the tap target tagged "PurchaseButton".
GameObject* priceTagObject(Transform* parent, glm::vec3 localPos, const std::string& name) {
    // The tap target is a child of the tag, so hiding the tag also takes its button out of reach.
    // The tag starts hidden.
    GameObject* tag = GameObject::Create(name, parent);
    tag->transform()->setLocalPosition(localPos);
    block(tag->transform(), "Post", {0, 0.6f, 0}, {0.12f, 1.2f, 0.12f}, Color::rgb255(0xDD, 0xDD, 0xDD));
    block(tag->transform(), "Sign", {0, 1.35f, 0}, {1.3f, 0.6f, 0.1f}, Color::rgb255(0xFF, 0xC1, 0x2E), false,
          0.05f);
    GameObject* button = GameObject::Create("Button", tag->transform());
    button->tag = "PurchaseButton";
    button->transform()->setLocalPosition({0, 1.6f, 0});
    // Much larger than the sign, to be easy to hit with a finger: centred at height 1.6 and 2.4
    // tall, it reaches from 0.4 to 2.8 above the ground, while the sign is 1.3 wide and 0.6 high.
    button->AddComponent<BoxCollider>()->setSize({2.8f, 2.4f, 2.8f});
    tag->SetActive(false);
    return tag;
}

// Draws three sides and leaves the entrance open. When the bay opens down, towards smaller z, the
// back line lies at +d/2; otherwise it lies at -d/2.
void bayLines(Transform* parent, float w, float d, bool opensDown, Color c, float y) {
    const float s = 0.16f;
    block(parent, "LineL", {-w / 2, y, 0}, {s, 0.02f, d}, c, true);
    block(parent, "LineR", {w / 2, y, 0}, {s, 0.02f, d}, c, true);
    // One line width longer than the bay, so it closes the outer corners: for a width of 2.9 the
    // side lines reach 1.53 from the middle, and 2.9 + 0.16 = 3.06 covers both.
    block(parent, "LineBack", {0, y, opensDown ? d / 2 : -d / 2}, {w + s, 0.02f, s}, c, true);
}

// Cars of one kind for a supply pool, out of play until the supply sends them.
Ref<CarHandler> makeCar(Transform* carsRoot, WorldLabels& labels, GameController* gc,
                        InputTouchManager* input, Cartype type, int variant, glm::vec3 outOfPlay) {
    // Type and variant make the name, for example "Car 3-0" for type 3, and the car's labels reuse
    // it so they can be told apart.
    GameObject* go = GameObject::Create(
        "Car " + std::to_string(static_cast<int>(type)) + "-" + std::to_string(variant), carsRoot);
    go->tag = "LotCar";
    go->transform()->setPosition(outOfPlay);
    lotviz::buildCarBody(go->transform(), type, variant);
    auto* car = go->AddComponent<CarHandler>();
    car->outOfPlayPos = outOfPlay;
    car->CarType = type;
    car->GCRef = gc;
    car->InputRef = input;
    auto* agent = go->AddComponent<NavAgent>();
    // The agent starts disabled because the car waits out of play and has no route to follow yet.
    agent->setEnabled(false);
    go->AddComponent<CarPathWatcher>();

    // Above the car, from the top: the reward chip, the patience / parking bar, and the car's
    // number on its roof, each clear of the others; bars and numbers draw over every price chip.
    // The bar: a dark track whose first child is the fill.
    GameObject* barHolder = labels.add(go, {0, 3.6f, 0}, {104, 28}, "Bar " + go->name, WorldLabels::Bars);
    Image* track =
        ui::fill(barHolder->transform(), "Fillertimer", {0, 0}, {1, 1}, Color(0.1f, 0.1f, 0.12f, 0.9f), 14);
    track->outline = Color(1, 1, 1, 0.85f);
    track->outlineWidth = 3;
    Image* fillImg = ui::fill(track->transform(), "Fill", {0, 0}, {1, 1}, Color::green(), 14);
    fillImg->fillMethod = FillMethod::Horizontal;
    // The car is given the track, not the fill, so the fill has to stay the track's first child.
    // Anything inserted before it would be taken for the bar.
    car->Fillertimer = track->gameObject();
    // Reward tag, standing on top of the bar: its first child is the text.
    GameObject* tagHolder = labels.add(go, {0, 3.6f, 0}, {132, 54}, "Reward " + go->name, WorldLabels::Bars);
    // This holder uses the same offset as the bar's. The anchors 0.85 to 1.85 raise the chip by
    // 85% of the holder's 54 units, about 46, so it stands above the bar instead of covering it.
    // The reward text must remain its first child.
    Image* chip = ui::fill(tagHolder->transform(), "priceObj", {0, 0.85f}, {1, 1.85f},
                           Color(0.16f, 0.55f, 0.28f, 0.95f), 26);
    ui::label(chip->transform(), "Reward", "0", {0.64f, 0.5f}, {70, 42}, 32, Color::white());
    ui::icon(chip->transform(), "Cash", "cash", {0.22f, 0.5f}, {30, 30}, Color::white());
    car->priceObj = chip->gameObject();
    GameObject* payHolder = labels.add(go, {0, 4.0f, 0}, {200, 70}, "Payout " + go->name, WorldLabels::Numbers);
    Text* pay = ui::label(payHolder->transform(), "Payout", "+0", {0.5f, 0.5f}, {200, 70}, 52,
                          Color::rgb255(0xFF, 0xE0, 0x4A));
    pay->outlineColor = Color(0.1f, 0.25f, 0.1f, 0.9f);
    pay->outlineWidth = 4;
    pay->gameObject()->SetActive(false);
    car->payoutText = pay;
    const int t = static_cast<int>(type);
    // Type 0 is the simple car and types above kLastNumberedCar are the special ones; neither gets
    // a roof number. For the rest the type value is the number shown, so type 3 reads "3".
    if (t >= 1 && t <= kLastNumberedCar) {
        GameObject* numHolder =
            labels.add(go, {0, 1.55f, -0.15f}, {70, 60}, "Number " + go->name, WorldLabels::Numbers);
        Text* num = ui::label(numHolder->transform(), "Number", std::to_string(t), {0.5f, 0.5f}, {70, 60}, 48,
                              Color::rgb255(255, 235, 120));
        num->outlineColor = Color(0, 0, 0, 0.8f);
        num->outlineWidth = 3;
    }
    return car;
}

void cameraPose(Transform* t, const LotCameraPose& p) {
    t->setPosition(p.position);
    t->setEulerAngles(p.euler);
}

// Carries two results of one build: the info goes into the controller's level table, the hint
// points go to the UI.
struct LevelBuild {
    LevelInfo info;
    std::vector<glm::vec3> hintPoints;
};

// The scenery, stands, slots and offer of one level, under an inactive root.
LevelBuild buildLevel(const LotLevelRecord& rec, int index, WorldLabels& labels,
                      const ParkingLotLevelsSaveableData& counts) {
    // Turns one record into scene objects and fills in a LevelInfo that refers to them. The counts
    // are used at the end alone, to aim the tutorial hints at the next stand and slot to buy.
    LevelBuild out;
    LevelInfo& L = out.info;
    GameObject* root = GameObject::Create("Level " + std::to_string(index + 1));
    Transform* r = root->transform();
    L.LevelObj = root;
    L.PoolingSpeed = rec.PoolingSpeed;
    L.nbrOfActiveStands = rec.nbrOfActiveStands;
    L.nbrOfActiveParkObjs = rec.nbrOfActiveParkObjs;
    L.startPlacingNumCars = rec.startPlacingNumCars;
    L.startPlacingOtherCars = rec.startPlacingOtherCars;
    L.MoveCamToNextPos = rec.MoveCamToNextPos;

    // Ground: verge, approach road, asphalt.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // Finds the box round the walkable rectangles. The bounds start inside out at 1e9 and -1e9, so
    // the record needs at least one rectangle for the ground below to have a real size.
    for (const LotRect& w : rec.walkable) {
        minX = std::min(minX, w.minX), maxX = std::max(maxX, w.maxX);
        minZ = std::min(minZ, w.minZ), maxZ = std::max(maxZ, w.maxZ);
    }
    const Color asphalt(rec.tint.x, rec.tint.y, rec.tint.z, 1.0f);
    // The ground layers have tops at different heights so they do not fight for the same surface:
    // the verge ends at -0.03, the pavement at 0 and the asphalt at 0.03. The verge reaches 30
    // units past the lot on each side, the pavement 1.2.
    block(r, "Verge", {(minX + maxX) / 2, -0.08f, (minZ + maxZ) / 2},
          {maxX - minX + 60, 0.1f, maxZ - minZ + 60}, Color::rgb255(0x8C, 0xC8, 0x6E));
    block(r, "Pavement", {(minX + maxX) / 2, -0.04f, (minZ + maxZ) / 2},
          {maxX - minX + 2.4f, 0.08f, maxZ - minZ + 2.4f}, Color::rgb255(0xC9, 0xCD, 0xD2));
    for (const LotRect& w : rec.walkable)
        block(r, "Asphalt", {(w.minX + w.maxX) / 2, 0.0f, (w.minZ + w.maxZ) / 2},
              {w.maxX - w.minX, 0.06f, w.maxZ - w.minZ}, asphalt);
    // The approach road the cars arrive on.
    if (!rec.stands.empty()) {
        // The first stand fixes where the road begins. With that stand at z = 0 the upper edge is
        // at -2.6 and the road, 16 deep, runs down to -18.6.
        const float zTop = rec.stands[0].stand.position.z - 2.6f;
        block(r, "Approach", {(minX + maxX) / 2, 0.0f, zTop - 8}, {maxX - minX + 30, 0.06f, 16},
              Color(asphalt.r * 0.9f, asphalt.g * 0.9f, asphalt.b * 0.9f, 1.0f));
        // Seventeen dashes, 2 long and 4 apart, from 32 left of the middle to 32 right of it.
        for (int i = -8; i <= 8; ++i)
            block(r, "Dash", {(minX + maxX) / 2 + static_cast<float>(i) * 4.0f, 0.04f, zTop - 8},
                  {2.0f, 0.02f, 0.2f}, Color::rgb255(0xF2, 0xD3, 0x4C), true);
    }
    // Lane arrows would crowd a small screen; a dashed centre line marks the lanes instead.
    for (const LotObstacle& o : rec.obstacles) {
        const glm::vec3 c{(o.rect.minX + o.rect.maxX) / 2, 0.03f, (o.rect.minZ + o.rect.maxZ) / 2};
        lotviz::obstacleProp(r, o.kind, c, {o.rect.maxX - o.rect.minX, o.height, o.rect.maxZ - o.rect.minZ});
    }

    // Stands.
    GameObject* standsRoot = GameObject::Create("Stands", r);
    for (size_t i = 0; i < rec.stands.size(); ++i) {
        const LotStandRecord& s = rec.stands[i];
        GameObject* go = GameObject::Create("Stand " + std::to_string(i + 1), standsRoot->transform());
        go->tag = "StandPoint";
        // The object itself is put at ground height, while the markers further down take the
        // record's full position, height included.
        go->transform()->setPosition({s.stand.position.x, 0.0f, s.stand.position.z});
        auto* sp = go->AddComponent<StartPoint>();
        sp->StandPrice = s.price;
        auto* col = go->AddComponent<BoxCollider>();
        col->setSize({3.1f, 2.2f, 4.8f});
        // Half the box's height, so the target stands on the ground and reaches up to 2.2.
        col->setCenter({0, 1.1f, 0});
        // Both the stand and the slots start with their colliders off, so a tap cannot land on one
        // before it is opened for use.
        col->setEnabled(false);
        sp->tapTarget = col;
        GameObject* border = GameObject::Create("BorderLines", go->transform());
        bayLines(border->transform(), 3.2f, 4.8f, false, Color::rgb255(0xFF, 0xD0, 0x3A), 0.05f);
        block(border->transform(), "Pad", {0, 0.035f, 0}, {2.9f, 0.02f, 4.5f},
              Color(1.0f, 0.85f, 0.2f, 0.16f), true);
        border->SetActive(false);
        sp->BorderLinesToEnable = border;
        sp->ColorObj = flashPlate(go->transform(), {0, 0.06f, 0}, {2.9f, 4.5f});
        sp->StartMovingPos = marker(go->transform(), "StartMovingPos", s.entry.position, s.entry.yaw);
        sp->EndCarStandPos = marker(go->transform(), "EndCarStandPos", s.stand.position, s.stand.yaw);
        GameObject* tag = priceTagObject(go->transform(), {0, 0, 0}, "PriceTag");
        sp->priceObj = tag;
        sp->PriceText = priceChip(labels, tag, {0, 0.3f, 0}, "StandPrice " + std::to_string(i + 1));
        // Kept in record order, so index i is "Stand i + 1". The hint points below count stands
        // the same way.
        L.standObjs.emplace_back(sp);
    }

    // Slots.
    GameObject* slotsRoot = GameObject::Create("Slots", r);
    for (size_t i = 0; i < rec.slots.size(); ++i) {
        const LotSlotRecord& s = rec.slots[i];
        // A car parked with a yaw near 0 faces larger z, so the entrance is on the smaller z side.
        // Yaw 0 gives true and 180 gives false. The test expects angles between -180 and 180: 350
        // points almost the same way as 0 but would give false.
        const bool opensDown = std::abs(s.park.yaw) < 90.0f;
        GameObject* go = GameObject::Create("Slot " + std::to_string(i + 1), slotsRoot->transform());
        go->tag = "ParkingPoint";
        // The bay's middle is moved 0.25 from the parking position towards the entrance. A park z
        // of 10 with yaw 0 gives a centre at 9.75.
        const glm::vec3 centre{s.park.position.x, 0.0f, s.park.position.z + (opensDown ? -0.25f : 0.25f)};
        go->transform()->setPosition(centre);
        auto* d = go->AddComponent<DestinationHandler>();
        d->ParkPointPrice = s.price;
        d->Destinationtype = s.number;
        d->SecondryDestinationtype = s.section;
        d->DestinationSide = s.side;
        // Zones begin at 1 and repeat after kMaxZones, so zone 0 is not given to a slot, and two
        // slots kMaxZones apart share a zone.
        d->navZone = 1 + static_cast<int>(i) % kMaxZones;
        auto* col = go->AddComponent<BoxCollider>();
        col->setSize({2.8f, 1.6f, 5.4f});
        col->setCenter({0, 0.8f, 0});
        col->setEnabled(false);
        d->tapTarget = col;
        // A bay not bought yet is faded ground with faint lines; a bought one is fresh dark asphalt
        // with bright white lines, so the two never read alike.
        block(go->transform(), "Faded", {0, 0.032f, 0}, {2.8f, 0.02f, 5.5f}, Color(0.9f, 0.92f, 0.95f, 0.28f),
              true)->GetComponent<MeshRenderer>()->material.transparent = true;
        bayLines(go->transform(), 2.9f, 5.6f, opensDown, Color(1, 1, 1, 0.22f), 0.04f);
        GameObject* lines = GameObject::Create("Lines", go->transform());
        block(lines->transform(), "Paved", {0, 0.038f, 0}, {2.8f, 0.02f, 5.5f}, Color(0.13f, 0.15f, 0.19f, 1.0f),
              true);
        bayLines(lines->transform(), 2.9f, 5.6f, opensDown, Color::rgb255(0xFF, 0xFF, 0xFF), 0.05f);
        // Both the dark paving and the bright lines are under this object, so one switch changes
        // the bay's look from unbought to bought.
        lines->SetActive(false);
        d->LineObjsToEnable = lines;
        GameObject* num = GameObject::Create("Marking", go->transform());
        const float mz = opensDown ? -1.55f : 1.55f;  // near the entrance, clear of the parked car's middle
        if (s.section != Destinationtype::None) {
            const Color sc = lotviz::sectionColor(s.section);
            block(num->transform(), "SectionFill", {0, 0.045f, 0}, {2.7f, 0.02f, 5.4f},
                  Color(sc.r, sc.g, sc.b, 0.28f), true);
            // With a number as well, the section sign moves left to -0.65 and the number right to
            // 0.6; a mark that stands alone is centred.
            lotviz::paintSection(num->transform(), s.section,
                                 {s.number != Destinationtype::None ? -0.65f : 0.0f, 0.06f, mz});
        }
        // Slot numbers are stored from zero but painted from one: a stored value of 2 is shown as
        // 3. Car types are not shifted this way, so compare the painted numbers, not the raw enum
        // values.
        if (s.number != Destinationtype::None)
            lotviz::paintNumber(num->transform(), static_cast<int>(s.number) + 1,
                                {s.section != Destinationtype::None ? 0.6f : 0.0f, 0.06f, mz}, 0.9f,
                                Color::white());
        num->SetActive(false);
        d->numObj = num;
        d->ColorObj = flashPlate(go->transform(), {0, 0.07f, 0}, {2.6f, 5.2f});
        // The first two markers belong to this slot. The two after them use the level's exit point
        // and out-of-play point, which are the same for every slot of the level.
        d->ParkingPointPos = marker(go->transform(), "ParkingPointPos", s.park.position, s.park.yaw);
        d->ExitBackwordPos = marker(go->transform(), "ExitBackwordPos", s.backOut, 0);
        d->AfterParkSituationComPos = marker(go->transform(), "AfterParkSituationComPos", rec.exitPoint, 0);
        d->initialStartingPos = marker(go->transform(), "initialStartingPos", rec.outOfPlay, 0);
        GameObject* tag = priceTagObject(go->transform(), {0, 0, 0}, "PriceTag");
        d->priceObj = tag;
        d->priceText = priceChip(labels, tag, {0, 0.3f, 0}, "SlotPrice " + std::to_string(i + 1));
        // Record order again, so a count of open slots is also the index of the next one.
        L.parkObjs.emplace_back(d);
    }

    // The next-level offer: a big sign on the side lane, its button a direct child.
    GameObject* offer = GameObject::Create("NextLevelPurchase", r);
    offer->transform()->setPosition(rec.nextLevelTag);
    auto* nlp = offer->AddComponent<NextLevelPurchase>();
    nlp->nextLevelPrice = rec.nextLevelPrice;
    GameObject* sign = GameObject::Create("PriceTag", offer->transform());
    block(sign->transform(), "Post", {0, 0.9f, 0}, {0.16f, 1.8f, 0.16f}, Color::rgb255(0xDD, 0xDD, 0xDD));
    block(sign->transform(), "Board", {0, 2.0f, 0}, {2.6f, 1.0f, 0.14f}, Color::rgb255(0x3C, 0xC7, 0x6A),
          false, 0.08f);
    sign->SetActive(false);
    nlp->priceObj = sign;
    // The button hangs on the offer, not on the sign, so switching the sign does not affect it.
    // Both start hidden and have to be shown separately.
    GameObject* nextBtn = GameObject::Create("Button", offer->transform());
    nextBtn->tag = "PurchaseButton";
    nextBtn->transform()->setLocalPosition({0, 2.2f, 0});
    nextBtn->AddComponent<BoxCollider>()->setSize({4.0f, 3.0f, 4.0f});
    nextBtn->SetActive(false);
    nlp->purchaseButton = nextBtn;
    {
        // Anchored to the sign and not to the offer, so the chip is tied to the object that is
        // shown and hidden.
        GameObject* holder = labels.add(sign, {0, 2.3f, 0}, {330, 150}, "NextLevelPrice");
        Image* plate =
            ui::fill(holder->transform(), "Plate", {0, 0}, {1, 1}, Color(0.11f, 0.14f, 0.2f, 0.94f), 40);
        plate->outline = pal::go;
        plate->outlineWidth = 6;
        ui::label(plate->transform(), "Caption", "NEXT LOT", {0.5f, 0.72f}, {300, 50}, 38, pal::go);
        ui::icon(plate->transform(), "Cash", "cash", {0.2f, 0.32f}, {60, 60}, Color::white());
        nlp->PriceText =
            ui::label(plate->transform(), "Price", "0", {0.6f, 0.32f}, {200, 64}, 48, Color::white());
    }
    L.nextlevelPurchaseObj = offer;
    root->SetActive(false);

    // Tutorial hint points: a waiting car, a free slot, the next slot's tag, the next stand's tag,
    // the next-level offer.
    auto standAt = [&](int k) {
        // The index is clamped to the list, so once everything is bought the hint stays on the
        // last one: with four stands, k = 4 gives index 3. The list must not be empty.
        return rec.stands[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(rec.stands.size()) - 1))]
            .stand.position;
    };
    auto slotAt = [&](int k) {
        return rec.slots[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(rec.slots.size()) - 1))]
            .park.position;
    };
    // The order is fixed, because the points carry no names. A count of open slots doubles as the
    // index of the next closed one: with one slot open, index 1 is the second slot. The lift of
    // 1.6 matches the height of the price tag's button.
    out.hintPoints = {standAt(0), slotAt(0), slotAt(counts.ParkingSlotsToActive) + glm::vec3(0, 1.6f, 0),
                      standAt(counts.StartStandsToAvtive) + glm::vec3(0, 1.6f, 0),
                      rec.nextLevelTag + glm::vec3(0, 2.3f, 0)};
    return out;
}

}  // namespace

// Replaces the records and marks them as loaded, so the file is not read for later builds until
// the content is reset.
void setLotContent(std::vector<LotLevelRecord> levels) {
    store().loaded = true;
    store().levels = std::move(levels);
}

void resetLotContent() {
    store() = LotContentStore{};
}

const std::vector<LotLevelRecord>& lotContent() {
    LotContentStore& s = store();
    if (!s.loaded) {
        // Set before the attempt, so a failing file is logged once and not read again. The list is
        // assigned just when loading succeeds, so after an exception it is still empty and the
        // scene is built without a lot.
        s.loaded = true;
        try {
            s.levels = loadLotLevels(Resources::path("lot/levels.json"));
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Lot levels: ") + e.what());
        }
    }
    return s.levels;
}

// The texts repeat the enum's own spelling, and they end up in the automation output, so changing
// one changes what scripts have to look for.
const char* carStateName(CarSituationStates s) {
    switch (s) {
        case CarSituationStates::CanMove:
            return "CanMove";
        case CarSituationStates::Movning:
            return "Movning";
        case CarSituationStates::IsParked:
            return "IsParked";
        case CarSituationStates::IsFreenNow:
            return "IsFreenNow";
    }
    // Reached when the value is none of the listed states; the caller still gets a valid string.
    return "?";
}

void registerLotManagementScene() {
    SceneManager::Register("LotManagementAStar", buildLotManagementScene);
    // Scripts check where the cars are: each car's body and state next to its pose.
    automation::addWorldTag("LotCar", [](const GameObject* go) {
        // Returns a small JSON object as text. A tagged object without a CarHandler yields an
        // empty object, so the surrounding output still parses.
        const CarHandler* car = go->GetComponent<CarHandler>();
        if (!car) return std::string("{}");
        return "{\"length\": " + std::to_string(kCarLength) + ", \"width\": " + std::to_string(kCarWidth) +
               ", \"state\": \"" + carStateName(car->CarSituationState) +
               "\", \"type\": " + std::to_string(static_cast<int>(car->CarType)) + "}";
    });
}

void buildLotManagementScene(Scene&) {
    const std::vector<LotLevelRecord>& levels = lotContent();
    // Has to come before the next line, which dereferences the save instance.
    EnsureSessionInitialized();
    SaveData& save = *SaveData::Instance;
    const int n = static_cast<int>(levels.size());
    int current = save.LotManagementLevel;
    // Levels are counted from 1 in the save. A number outside the list falls back to 1 for this
    // build without changing the save. With no levels current is also 1, so code below must check
    // n or rec before using it as an index.
    if (current < 1 || current > n) current = 1;
    // Covers the whole build, because the components refer to each other and several of those
    // references are set long after the component is added.
    AwakeBatch batch;

    kit::sun({50.0f, -35.0f, 0.0f}, 0.4f);

    // UI first, so the world labels exist before the level builds its tags.
    GameObject* canvas = ui::canvasRoot("LotCanvas");
    Transform* c = canvas->transform();
    GameObject* labelsGo = ui::node(c, "WorldLabels")->gameObject();
    auto* labels = labelsGo->AddComponent<WorldLabels>();

    GameObject* ctrlGo = GameObject::Create("GameController");
    auto* gc = ctrlGo->AddComponent<GameController>();
    auto* src = ctrlGo->AddComponent<AudioSource>();
    gc->g_AudioSource = src;
    gc->CashCollect = AudioClips::get("coin");
    gc->CashDetect = AudioClips::get("click");
    gc->carDesReach = AudioClips::get("click");
    gc->hornClip = AudioClips::get("horn");
    gc->navigation = GameObject::Create("Navigation", ctrlGo->transform())->AddComponent<LotNavigation>();

    GameObject* supplyGo = GameObject::Create("StartStandHandler");
    auto* supply = supplyGo->AddComponent<StartStandHandler>();
    supply->GcRef = gc;
    // The controller and the supply point at each other, so both must exist before either link can
    // be made. The input and parked-car handlers below are paired the same way.
    gc->startPointRef = supply;
    GameObject* inputGo = GameObject::Create("InputTouchManager");
    auto* input = inputGo->AddComponent<InputTouchManager>();
    auto* parked = inputGo->AddComponent<ParkedLotHandler>();
    parked->thissource = inputGo->AddComponent<AudioSource>();
    parked->rightDesClip = AudioClips::get("coin");
    parked->WrongDesClip = AudioClips::get("hit");
    parked->CarClick = AudioClips::get("click");
    parked->inputRef = input;
    input->ParkedLotRef = parked;
    input->gameControllerRf = gc;

    // The level table: every level's record and counts; scenery only for the one being played.
    ParkingLotLevelsSaveableData counts{1, 1};
    if (save.ParkingLotLevelData && current - 1 < static_cast<int>(save.ParkingLotLevelData->size()))
        counts = (*save.ParkingLotLevelData)[static_cast<size_t>(current - 1)];
    std::vector<glm::vec3> hints;
    for (int i = 0; i < n; ++i) {
        const LotLevelRecord& rec = levels[static_cast<size_t>(i)];
        // The table holds its own copy of the record, shared and read-only, so it does not depend
        // on the store, which can be replaced or reset later.
        auto shared = std::make_shared<const LotLevelRecord>(rec);
        LevelInfo info;
        // Just the current level gets scene objects. The other entries have no level object,
        // stands, slots or camera, so code that walks the table has to allow for that. Index i in
        // the table is level i + 1.
        if (i == current - 1) {
            LevelBuild b = buildLevel(rec, i, *labels, counts);
            info = b.info;
            hints = b.hintPoints;
            Camera* cam = kit::mainCamera("Level Camera " + std::to_string(i + 1), {}, {}, rec.camera.fieldOfView,
                                          Color::rgb255(0x8E, 0xD1, 0xF5));
            GameObject* camGo = cam->gameObject();
            cameraPose(camGo->transform(), rec.camera);
            auto* ani = camGo->AddComponent<Animator>();
            Ref<Camera> camRef = cam;
            Transform* camT = camGo->transform();
            const LotCameraPose to = rec.camAni;
            const float seconds = rec.camAniSeconds;
            // Playing the state "CamAni" starts three tweens of equal length: position, rotation
            // and field of view. Other state names are ignored. The camera Ref is tested first
            // because the transform is held as a plain pointer and is valid only while the camera
            // exists.
            ani->onPlay = [camRef, camT, to, seconds](const std::string& state) {
                if (state != "CamAni" || !camRef) return;
                Tweens::Move(camT, to.position, seconds)->SetEase(Ease::InOutSine);
                Tweens::Rotate(camT, to.euler, seconds)->SetEase(Ease::InOutSine);
                // Read when the animation starts, not when the scene is built, so the zoom begins
                // from the value in use at that moment.
                const float from = camRef->fieldOfView;
                Tweens::Float(camRef.get(), from, to.fieldOfView, seconds, [camRef](float v) {
                    if (camRef) camRef->fieldOfView = v;
                });
            };
            // The camera is created switched off and handed over through the level's info, so it
            // shows nothing until it is activated.
            camGo->SetActive(false);
            info.levelCam = camGo;
        } else {
            // These are the same fields buildLevel copies for the current level. A new number in
            // LevelInfo must be added in both places, or it will be right for one kind of entry
            // alone.
            info.PoolingSpeed = rec.PoolingSpeed;
            info.nbrOfActiveStands = rec.nbrOfActiveStands;
            info.nbrOfActiveParkObjs = rec.nbrOfActiveParkObjs;
            info.startPlacingNumCars = rec.startPlacingNumCars;
            info.startPlacingOtherCars = rec.startPlacingOtherCars;
            info.MoveCamToNextPos = rec.MoveCamToNextPos;
        }
        info.record = shared;
        gc->allLevels.push_back(info);
    }

    // Car pools, out of play below the lot.
    const LotLevelRecord* rec = n > 0 ? &levels[static_cast<size_t>(current - 1)] : nullptr;
    const glm::vec3 away = rec ? rec->outOfPlay : glm::vec3(0, -30, -80);
    GameObject* carsRoot = GameObject::Create("Cars");
    // The pools are filled once here: ten simple cars in ten variants, one car for each number
    // from 1 to kLastNumberedCar, and two of each special type.
    for (int i = 0; i < 10; ++i)
        supply->SimpleCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::simple, i, away));
    for (int k = 1; k <= kLastNumberedCar; ++k)
        supply->NumCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, static_cast<Cartype>(k), 0, away));
    for (int i = 0; i < 2; ++i) {
        supply->PetrolPumpCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::PetrolCar, i, away));
        supply->PowerUpCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::PowerCar, i, away));
        supply->disableSignCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::DisableCar, i, away));
        supply->TaxiCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::TaxiCar, i, away));
        supply->AmbulanceCars.push_back(
            makeCar(carsRoot->transform(), *labels, gc, input, Cartype::AmbulanceCar, i, away));
    }
    if (rec) {
        supply->TimeToStartCounterForAllCars = rec->TimeToStartCounterForAllCars;
        supply->SpeedToDecreaseFillerAtStand = rec->SpeedToDecreaseFillerAtStand;
        supply->SpeedToinreaseFillerAtPark = rec->SpeedToinreaseFillerAtPark;
        // Picks the reward by range: 0 is simple, up to kLastNumberedCar is numbered and anything
        // above is special. This relies on the order of the Cartype values, so a new type must be
        // placed with that in mind.
        auto reward = [rec](Cartype t) {
            const int v = static_cast<int>(t);
            return v == 0                  ? rec->simpleReward
                   : v <= kLastNumberedCar ? rec->numberedReward
                                           : rec->specialReward;
        };
        // Runs after the pools are full and goes through them by name. A new pool has to be listed
        // here too, or its cars keep their default reward.
        for (auto* pool :
             {&supply->SimpleCars, &supply->NumCars, &supply->PetrolPumpCars, &supply->PowerUpCars,
              &supply->disableSignCars, &supply->TaxiCars, &supply->AmbulanceCars})
            for (auto& car : *pool) car->rewardedCash = reward(car->CarType);
    }

    // With no levels this receives a null record and an empty list of hints, so the UI builder has
    // to cope with both.
    buildLotManagementUI(*gc, *labels, c, rec, hints);

    if (AppOptions::get().autoplay && AppOptions::get().mode == "lot") {
        if (n == 0) {
            // Nothing to play is a failed run, not an empty report.
            Debug::LogError("Lot autoplay: no lot could be loaded, nothing was played");
            // The exit code is set before the quit request, so a script that started the run sees
            // the failure in the process result.
            AppOptions::get().exitCode = 1;
            Platform::quit();
        } else {
            GameObject::Create("LotAutoplayer")->AddComponent<LotAutoplayer>();
        }
    }
}

}  // namespace cs
