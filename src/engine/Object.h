// Scene objects: GameObject with its Transform and components, and the component lifecycle.
// Objects belong to a Scene, which owns them; game code holds Ref<T> handles, never owning pointers.
#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Ref.h"
#include "engine/Sequence.h"

namespace cs {

class GameObject;
class Component;
class Scene;
class Collider;
class Rigidbody;

// Euler angles in degrees, applied z, then x, then y (the order the level records use).
glm::quat eulerToQuat(const glm::vec3& degrees);
// Angles in [0, 360), as a platform reports them: a yaw of -90 reads back as 270.
glm::vec3 quatToEuler(const glm::quat& q);

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    // The local pose is written through setters so the world pose can be kept between changes:
    // a write marks this transform and everything under it stale, and the next world query
    // recomputes only what is stale, parents first.
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        invalidate();
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = q;
        invalidate();
    }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        invalidate();
    }

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // Direct child by name (any activity).
    Transform* Find(const std::string& name) const;

    glm::mat4 localToWorldMatrix() const {
        if (worldStale_) refreshWorld();
        return world_;
    }
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 position() const { return glm::vec3(localToWorldMatrix()[3]); }
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const {
        if (worldStale_) refreshWorld();
        return worldRotation_;
    }
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const glm::vec3& e) { setRotation(eulerToQuat(e)); }
    glm::vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& e) { setLocalRotation(eulerToQuat(e)); }
    glm::vec3 lossyScale() const {
        if (worldStale_) refreshWorld();
        return worldScale_;
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::vec3 TransformPoint(const glm::vec3& local) const {
        return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
    }
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const {
        return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
    }
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    void Translate(const glm::vec3& world) { setPosition(position() + world); }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = glm::vec3(0, 1, 0));

    // Counters of every pose write and every reparenting in the process, so a reader that keeps
    // poses (the physics world) can tell that nothing moved without looking at each transform.
    static uint64_t poseWrites() { return poseWrites_; }
    static uint64_t hierarchyChanges() { return hierarchyChanges_; }
    // Changes whenever this transform's world pose or scale may have changed. Read it while the
    // transform is up to date (after a world query): a stale transform is not marked again.
    uint64_t poseSerial() const { return poseSerial_; }

private:
    friend class GameObject;
    friend class Scene;
    // A stale transform has only stale descendants, so marking stops at one that already is.
    void invalidate() {
        ++poseWrites_;
        if (!worldStale_) invalidateSubtree();
    }
    void invalidateSubtree();
    void refreshWorld() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    uint64_t poseSerial_ = 0;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverseWorld_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable bool worldStale_ = true;
    mutable bool inverseStale_ = true;
    static inline uint64_t poseWrites_ = 0;
    static inline uint64_t hierarchyChanges_ = 0;
};

// A GameObject's layer: an int that counts, across all objects, how often one was written, so that
// physics can tell that no body changed layer without looking at every one.
class ObjectLayer {
public:
    ObjectLayer() = default;
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value_; }
    ObjectLayer& operator=(int value) {
        value_ = value;
        ++writes_;
        return *this;
    }
    operator int() const { return value_; }
    static uint64_t writes() { return writes_; }

private:
    int value_ = 0;
    static inline uint64_t writes_ = 0;
};

class GameObject : public Trackable {
public:
    std::string name;
    std::string tag = "Untagged";
    ObjectLayer layer;

    // New object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // Active objects of the loaded scenes only.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deferred to the end of the frame, with all children.
    void Destroy();
    bool destroyPending() const { return destroyPending_; }
    Transform* child(int i) const { return transform_.GetChild(i); }

    explicit GameObject(Scene* scene, std::string name);
    ~GameObject() override;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    void addComponentImpl(Component* c);
    // Recomputes the cached hierarchy flag of this subtree, then sends OnEnable/OnDisable to the
    // objects whose flag changed, parents first, once every flag is already up to date.
    void refreshActive();
    void collectActivityChanges(std::vector<GameObject*>& changed);
    void deliverActivityChange();

    Transform transform_{this};
    Scene* scene_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name; }
    const std::string& tag() const { return gameObject_->tag; }
    bool CompareTag(const std::string& t) const { return gameObject_->tag == t; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy() && awoken_; }

    template <class T>
    T* GetComponent() const { return gameObject_->GetComponent<T>(); }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }

    // Sequences live as long as this component is enabled and active.
    int StartCoroutine(Sequence seq);
    void StopCoroutine(int id);
    void StopAllCoroutines();
    int runningCoroutines() const;
    void Invoke(std::function<void()> fn, double delaySeconds);
    void CancelInvoke();

    // Lifecycle, in this order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions mark the phase as unused, so the engine stops calling it for this component.
    virtual void Update() { usesUpdate_ = false; }
    virtual void LateUpdate() { usesLateUpdate_ = false; }
    virtual void FixedUpdate() { usesFixedUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks (the other party's collider). The base versions, like Update's, mark the
    // callback unused, and the physics world stops delivering it to this component.
    virtual void OnCollisionEnter(Collider*) { unusedContacts_ |= kCollisionEnter; }
    virtual void OnCollisionStay(Collider*) { unusedContacts_ |= kCollisionStay; }
    virtual void OnCollisionExit(Collider*) { unusedContacts_ |= kCollisionExit; }
    virtual void OnTriggerEnter(Collider*) { unusedContacts_ |= kTriggerEnter; }
    virtual void OnTriggerStay(Collider*) { unusedContacts_ |= kTriggerStay; }
    virtual void OnTriggerExit(Collider*) { unusedContacts_ |= kTriggerExit; }

    enum ContactCallback : uint8_t {
        kCollisionEnter = 1,
        kCollisionStay = 2,
        kCollisionExit = 4,
        kTriggerEnter = 8,
        kTriggerStay = 16,
        kTriggerExit = 32,
    };
    // False once the base version of that callback ran: the class does not override it.
    bool usesContactCallback(ContactCallback which) const { return (unusedContacts_ & which) == 0; }

protected:
    // A component whose Update has nothing to do until something happens to it (a stopped particle
    // system without particles) says so: idle, it leaves the frame's lists like a component without
    // an Update, and rejoins them when it says it is busy again. Its Update may still be called
    // while idle, and must then do nothing.
    void setIdle(bool idle);

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class AwakeBatch;
    friend class SceneManager;
    struct Running {
        int id;
        Sequence seq;
        bool invoke = false;
    };
    void stepCoroutines();
    void killCoroutines(bool invokesToo);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;   // OnEnable delivered and OnDisable not yet
    bool destroyed_ = false;
    bool stepping_ = false;
    bool usesUpdate_ = true;
    bool usesLateUpdate_ = true;
    bool usesFixedUpdate_ = true;
    uint8_t unusedContacts_ = 0;  // ContactCallback bits
    std::vector<Running> coroutines_;
    int nextCoroutineId_ = 1;
    // On its scene's roster: the frame still has a Start, a phase or a sequence to look at.
    bool onRoster_ = false;
    uint64_t bornAt_ = 0;  // the engine's frame-snapshot count when it joined its scene
    uint64_t order_ = 0;   // rises along its scene's component list
    bool idle_ = false;
    bool couldRunAtStartPass_ = false;  // valid when flippedAt_ is this frame's snapshot count
    uint64_t flippedAt_ = 0;
    uint64_t updateListedAt_ = 0;  // the snapshot count of the last frame that listed its Update
};

// ---- template implementations ----

namespace detail {
// Types a cast to some T failed for, as a small open-addressed set of type_info pointers.
class TypeMisses {
public:
    bool contains(const std::type_info* t) const {
        if (t == last_) return true;
        for (std::size_t i = slot(t);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == t) {
                last_ = t;
                return true;
            }
            if (!slots_[i]) return false;
        }
    }
    void add(const std::type_info* t) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        place(t);
        last_ = t;
    }

private:
    std::size_t slot(const std::type_info* t) const {
        const auto h = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(t)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 40) & (slots_.size() - 1);
    }
    void place(const std::type_info* t) {
        std::size_t i = slot(t);
        while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = t;
        ++count_;
    }
    void grow() {
        std::vector<const std::type_info*> old(slots_.size() * 2, nullptr);
        old.swap(slots_);
        count_ = 0;
        for (const std::type_info* t : old)
            if (t) place(t);
    }
    std::vector<const std::type_info*> slots_ = std::vector<const std::type_info*>(64, nullptr);
    std::size_t count_ = 0;
    mutable const std::type_info* last_ = nullptr;
};

// dynamic_cast<T*> with the misses remembered by dynamic type. Lookups by type walk every
// component of a scene, and most are of other types: a failed cast depends only on the dynamic
// type, and comparing its type_info pointer is far cheaper than the cast's walk of the hierarchy.
// Hits still go through dynamic_cast.
template <class T>
T* componentAs(Component* c) {
    if (!c) return nullptr;
    thread_local TypeMisses misses;
    const std::type_info* type = &typeid(*c);
    if (misses.contains(type)) return nullptr;
    T* t = dynamic_cast<T*>(c);
    if (!t) misses.add(type);
    return t;
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(owned));
    addComponentImpl(raw);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : transform_.children())
        if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto& c : components_)
        if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto* ch : transform_.children()) {
        auto sub = ch->gameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace cs
