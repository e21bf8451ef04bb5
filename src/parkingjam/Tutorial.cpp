#include "parkingjam/Tutorial.h"

#include <algorithm>

#include "engine/Icons.h"
#include "engine/Render.h"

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
        pointer->transform()->localPosition = glm::vec3(0.0f);
        pointer->transform()->localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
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
    for (auto& t : m->uvs) t = {uv.u0 + t.x * (uv.u1 - uv.u0), uv.v0 + t.y * (uv.v1 - uv.v0)};
    m->markChanged();
    return m;
}
}  // namespace

Template makeHandPointerTemplate() {
    return [](Transform* parent) {
        GameObject* root = GameObject::Create("HandPointer", parent);
        // A pointing hand above the roof, bobbing towards the vehicle, always facing the player.
        GameObject* bob = GameObject::Create("Bob", root->transform());
        bob->transform()->localPosition = {0.8f, 2.6f, -0.8f};
        GameObject* hand = GameObject::Create("Hand", bob->transform());
        hand->AddComponent<PointerBillboard>();
        auto* mr = hand->AddComponent<MeshRenderer>();
        mr->mesh = iconQuad("hand", 3.2f);
        mr->material.texture = Icons::atlas();
        mr->material.transparent = true;
        mr->material.unlit = true;
        mr->castShadows = false;
        mr->receiveShadows = false;
        Tweens::LocalMove(bob->transform(), bob->transform()->localPosition + glm::vec3(0.35f, 0.9f, -0.35f), 0.5f)
            ->SetEase(Ease::InOutSine)
            ->SetLoops(-1, LoopType::Yoyo);
        return root;
    };
}

}  // namespace cs
