#include "parkingjam/Tutorial.h"

#include <algorithm>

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

Template makeHandPointerTemplate() {
    return [](Transform* parent) {
        GameObject* root = GameObject::Create("HandPointer", parent);
        // The hand hovers above the roof and bobs, finger pointing at the vehicle.
        GameObject* hand = GameObject::Create("Hand", root->transform());
        hand->transform()->localPosition = {0.6f, 3.2f, -0.6f};
        hand->transform()->setLocalEulerAngles({-25.0f, 0.0f, 0.0f});
        const Color skin = Color::rgb255(255, 214, 170);
        const Color cuff = Color::rgb255(60, 140, 240);
        auto part = [&](const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 pos, Color c) {
            GameObject* g = GameObject::Create(name, hand->transform());
            g->transform()->localPosition = pos;
            auto* mr = g->AddComponent<MeshRenderer>();
            mr->mesh = std::move(mesh);
            mr->material.color = c;
            mr->castShadows = true;
            return g;
        };
        part("Palm", Mesh::roundedBox({1.1f, 0.9f, 0.55f}, 0.22f), {0, 0.15f, 0}, skin);
        part("Finger", Mesh::capsule(0.17f, 1.3f, 12), {-0.28f, -0.85f, 0}, skin);
        part("Thumb", Mesh::capsule(0.15f, 0.6f, 10), {0.62f, 0.05f, 0}, skin);
        part("Cuff", Mesh::roundedBox({1.2f, 0.45f, 0.65f}, 0.15f), {0, 0.8f, 0}, cuff);
        Tweens::LocalMove(hand->transform(), hand->transform()->localPosition + glm::vec3(0, 0.7f, 0), 0.55f)
            ->SetEase(Ease::InOutSine)
            ->SetLoops(-1, LoopType::Yoyo)
            ->SetUpdate(true);
        return root;
    };
}

}  // namespace cs
