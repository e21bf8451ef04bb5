#include "parkingjam/Tutorial.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/Icons.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Time.h"

namespace cs {

void Tutorial::Awake() {
    if (!instance) instance = this;
}

void Tutorial::AddCar(GameObject* GO) {
    if (!GO) return;
    cars.emplace_back(GO);
    GameObject* pointer = handPointerPrefab ? Instantiate(handPointerPrefab, GO->transform()) : nullptr;
    if (pointer) {
        pointer->transform()->SetParent(GO->transform(), false);
        pointer->transform()->setLocalPosition(glm::vec3(0.0f));
        pointer->transform()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        pointer->SetActive(false);
    }
    pointers.emplace_back(pointer);
    ActivePointer();
}

void Tutorial::ActivePointer() {
    for (auto& p : pointers)
        if (p) p->SetActive(false);
    if (!pointers.empty() && pointers.front()) pointers.front()->SetActive(true);
}

void Tutorial::CarExit(GameObject* exitedCar) {
    if (pointers.empty()) return;
    auto it = std::find_if(cars.begin(), cars.end(), [&](const Ref<GameObject>& c) { return c.get() == exitedCar; });
    if (it == cars.end()) return;
    auto i = it - cars.begin();
    if (pointers[static_cast<size_t>(i)]) pointers[static_cast<size_t>(i)]->SetActive(false);
    cars.erase(it);
    pointers.erase(pointers.begin() + i);
    ActivePointer();
}

void CSHighlighterController::FlashingON() {
    FlashingOFF();
    Ref<GameObject> self = gameObject();
    h_ = Tweens::Float(gameObject(), 0.0f, 1.0f, 1.0f / 6.0f, [self](float a) {
        if (!self) return;
        for (auto* r : self->GetComponentsInChildren<MeshRenderer>(true)) r->material.emissive = Color(1, 0, 0, a);
    });
    h_->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Yoyo);
}

void CSHighlighterController::FlashingOFF() {
    if (h_) h_->Kill();
    h_.reset();
    for (auto* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) r->material.emissive = Color::clear();
}

namespace {
// Keeps the pointer sprite square to the camera whatever way its vehicle faces.
class PointerBillboard : public Component {
public:
    void LateUpdate() override {
        if (Camera* cam = Camera::main()) transform()->setRotation(cam->transform()->rotation() * eulerToQuat({-90.0f, 0.0f, 0.0f}));
    }
};

std::shared_ptr<Mesh> iconQuad(const std::string& icon, float size) {
    auto m = std::make_shared<Mesh>(*Mesh::plane({size, size}));
    const IconUV uv = Icons::uv(icon);
    // Atlas rows are stored bottom-up for the 3D passes (as the particles read them).
    for (auto& t : m->uvs) t = {uv.u0 + t.x * (uv.u1 - uv.u0), 1.0f - (uv.v0 + t.y * (uv.v1 - uv.v0))};
    m->markChanged();
    return m;
}

// The swipe lesson: the hand presses on the roof and drags along the vehicle's own axis towards
// its free way out, then lifts and starts again; an arrow on the ground points the same way. The
// way out is looked up again every round, since it changes as other vehicles leave.
class SwipeHint : public Component {
  public:
    void LateUpdate() override {
        GameObject* vehicle = transform()->parent() ? transform()->parent()->gameObject() : nullptr;
        if (!vehicle) return;
        if (t_ <= 0.0f || t_ >= kCycle) {
            t_ = 0.0f;
            sign_ = wayOut(vehicle);
            placeArrow(vehicle);
        }
        t_ += Time::deltaTime;
        const float u = t_ / kCycle;
        // 0-0.15 appear on the roof, 0.15-0.6 drag, 0.6-0.8 hold, 0.8-1 fade.
        const float drag = std::clamp((u - 0.15f) / 0.45f, 0.0f, 1.0f);
        const float eased = drag * drag * (3.0f - 2.0f * drag);
        const float alpha = u < 0.15f ? u / 0.15f : u > 0.8f ? std::max(0.0f, (1.0f - u) / 0.2f) : 1.0f;
        if (Transform* hand = transform()->Find("Hand")) {
            hand->setLocalPosition(glm::vec3(0.6f, 2.4f - 0.5f * std::min(1.0f, u / 0.15f), 0.0f) +
                                  glm::vec3(0, 0, sign_ * kTravel * eased));
            if (auto* mr = hand->gameObject()->GetComponent<MeshRenderer>()) mr->material.color.a = alpha;
        }
        if (Transform* arrow = transform()->Find("Arrow"))
            if (auto* mr = arrow->gameObject()->GetComponent<MeshRenderer>())
                mr->material.color.a = 0.85f * std::min(1.0f, 0.4f + eased);
    }

  private:
    static constexpr float kCycle = 1.8f;
    static constexpr float kTravel = 3.2f;

    static float halfLength(GameObject* vehicle) {
        auto* box = vehicle->GetComponent<BoxCollider>();
        return box ? box->size().z * 0.5f : 2.0f;
    }
    // +1 forwards, -1 backwards: the side with nothing in the way, else the nearer board edge.
    static float wayOut(GameObject* vehicle) {
        Transform* t = vehicle->transform();
        const glm::vec3 f = t->forward();
        // From the middle of the vehicle's box, so the ray runs through its neighbours' boxes too.
        auto* box = vehicle->GetComponent<BoxCollider>();
        const glm::vec3 origin = box ? t->TransformPoint(box->center()) : t->position() + glm::vec3(0, 0.6f, 0);
        const int mask = LayerMask::bit(LayerMask::Vehicles) | LayerMask::bit(LayerMask::Hurdle);
        auto blocked = [&](float s) {
            return Physics::Raycast(origin + f * s * (halfLength(vehicle) + 0.05f), f * s, 40.0f, mask,
                                    QueryTriggerInteraction::Ignore);
        };
        const bool fwd = !blocked(1.0f), back = !blocked(-1.0f);
        if (fwd != back) return fwd ? 1.0f : -1.0f;
        return glm::dot(t->position(), f) >= 0.0f ? 1.0f : -1.0f;
    }
    void placeArrow(GameObject* vehicle) {
        Transform* arrow = transform()->Find("Arrow");
        if (!arrow) return;
        arrow->setLocalPosition({0.0f, 0.12f, sign_ * (halfLength(vehicle) + 1.6f)});
        // The arrow art points along +X; turn it onto the way out.
        arrow->setLocalRotation(glm::angleAxis(glm::radians(sign_ > 0 ? -90.0f : 90.0f), glm::vec3(0, 1, 0)));
    }

    float t_ = 0.0f;
    float sign_ = 1.0f;
};

}  // namespace

Template makeHandPointerTemplate() {
    return [](Transform* parent) {
        GameObject* root = GameObject::Create("HandPointer", parent);
        GameObject* hand = GameObject::Create("Hand", root->transform());
        hand->transform()->setLocalPosition({0.6f, 2.4f, 0.0f});
        hand->AddComponent<PointerBillboard>();
        auto* mr = hand->AddComponent<MeshRenderer>();
        mr->mesh = iconQuad("hand", 3.2f);
        mr->material.texture = Icons::atlas();
        mr->material.transparent = true;
        mr->material.unlit = true;
        mr->castShadows = false;
        mr->receiveShadows = false;
        GameObject* arrow = GameObject::Create("Arrow", root->transform());
        auto* ar = arrow->AddComponent<MeshRenderer>();
        ar->mesh = iconQuad("arrow", 2.8f);
        ar->material.texture = Icons::atlas();
        ar->material.color = Color::rgb255(0xFF, 0xD2, 0x3F).withAlpha(0.85f);
        ar->material.transparent = true;
        ar->material.unlit = true;
        ar->castShadows = false;
        ar->receiveShadows = false;
        root->AddComponent<SwipeHint>();
        return root;
    };
}

}  // namespace cs
