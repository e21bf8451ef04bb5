/*
 * Implements cached world poses, activity that spreads down the transform tree, and the component
 * lifecycle with its coroutines. A pose write marks a subtree stale, and the next world query
 * rebuilds what it needs from the parent down. An activity change first updates the flags of the
 * whole subtree and only then runs callbacks, which awoken_ and enabledCalled_ keep from being
 * delivered twice. Coroutines are stopped by setting their id to -1 and removed later, because the
 * one being stopped may be the one executing.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace cs {

// ---- Euler angles (z, then x, then y) ----

glm::quat eulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
// -90 becomes 270. 359.9996 snaps to 360, which the last line folds back to 0, so the result stays
// below 360.
float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // Snap values within rounding of a whole degree, so 269.99998 reads as 270.
    float r = std::round(w);
    if (std::fabs(w - r) < 1e-3f) w = r;
    return w >= 360.0f ? w - 360.0f : w;
}
}  // namespace

glm::vec3 quatToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; with R = Ry Rx Rz, R(1,2) = -sin x.
    auto M = [&](int r, int c) { return m[c][r]; };
    // Rounding can push the element slightly past 1, where asin would return NaN.
    float sx = std::clamp(-M(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(M(0, 2), M(2, 2));
        z = std::atan2(M(1, 0), M(1, 1));
    } else {
        // Within about 0.26 degrees of x = 90 or -90, y and z turn about the same axis and only
        // their combination can be recovered, so z is set to 0 and y takes the whole turn.
        y = std::atan2(-M(2, 0), M(0, 0));
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

// ---- Transform ----

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // The world pose has to be read before relinking; afterwards it would be computed from the new
    // parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ++hierarchyChanges_;
    invalidate();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A world scale of 2 under a parent scaled by 4 becomes a local 0.5; the floor prevents a
        // division by zero under a flat parent.
        setLocalScale(ws / glm::max(ps, glm::vec3(1e-6f)));
    }
    // The new ancestors may differ in activity from the old ones, so the cached flags below here
    // can change.
    owner_->refreshActive();
}

void Transform::invalidateSubtree() {
    worldStale_ = inverseStale_ = true;
    // invalidate has just raised the counter, so this is a value no earlier marking used. Each
    // child raises it again through its own invalidate.
    poseSerial_ = poseWrites_;
    for (Transform* c : children_) c->invalidate();
}

void Transform::refreshWorld() const {
    glm::mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.0f);
    if (parent_) {
        // This call comes first because it refreshes a stale parent; the next two lines read the
        // parent's cached fields directly.
        world_ = parent_->localToWorldMatrix() * m;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = m;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldStale_ = false;
}

// Built from the inverse of each step (scale, rotation, translation) rather than by inverting the
// world matrix: exact for any chain of poses, and a flat scale only degrades its own axis.
glm::mat4 Transform::worldToLocalMatrix() const {
    // Needed even though the matrix is not used here. invalidate skips a transform whose world
    // pose is already stale, so an inverse cached in that state would never be marked stale by
    // later writes.
    if (worldStale_) refreshWorld();
    if (!inverseStale_) return inverseWorld_;
    glm::vec3 inv;
    // A zero scale has no inverse, so a tiny value stands in and the result stays finite.
    for (int i = 0; i < 3; ++i) inv[i] = 1.0f / (std::fabs(localScale_[i]) < 1e-12f ? 1e-12f : localScale_[i]);
    const glm::mat3 r = glm::mat3_cast(glm::inverse(localRotation_));
    glm::mat3 sr;
    // Multiplying each column by inv scales the rows, which gives inverse scale times inverse
    // rotation. The translation below is the negated local position taken through that same
    // matrix.
    for (int c = 0; c < 3; ++c) sr[c] = r[c] * inv;
    glm::mat4 m(sr);
    m[3] = glm::vec4(-(sr * localPosition_), 1.0f);
    inverseWorld_ = parent_ ? m * parent_->worldToLocalMatrix() : m;
    inverseStale_ = false;
    return inverseWorld_;
}

void Transform::setPosition(const glm::vec3& world) {
    setLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
    // Cancels the parent's rotation; normalizing keeps rounding errors from building up over
    // repeated writes.
    setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

Transform* Transform::GetChild(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Transform* Transform::Find(const std::string& name) const {
    for (auto* c : children_)
        if (c->owner_->name == name) return c;
    return nullptr;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 dir = target - position();
    // A target at the transform's own position gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // Within about 2.6 degrees of the up vector the sideways axis is poorly defined, so z serves
    // as up instead.
    glm::vec3 u = std::fabs(glm::dot(dir, glm::normalize(up))) > 0.999f ? glm::vec3(0, 0, 1) : up;
    // quatLookAtLH looks down +Z, matching forward().
    setRotation(glm::quatLookAtLH(dir, u));
}

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    Scene* s = parent ? parent->gameObject()->scene() : SceneManager::activeScene();
    return s->createObject(name, parent);
}

GameObject* GameObject::Find(const std::string& name) {
    // The first match in scene order wins. Objects already waiting for destruction are passed
    // over, though they exist until the queue is processed.
    for (Scene* s : SceneManager::loadedScenes())
        for (auto& go : s->objects())
            if (go->name == name && !go->destroyPending_ && go->activeInHierarchy()) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (Scene* s : SceneManager::loadedScenes())
        for (auto& go : s->objects())
            if (go->tag == tag && !go->destroyPending_ && go->activeInHierarchy()) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (Scene* s : SceneManager::loadedScenes())
        for (auto& go : s->objects())
            if (go->tag == tag && !go->destroyPending_ && go->activeInHierarchy()) out.push_back(go.get());
    return out;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    std::vector<GameObject*> changed;
    collectActivityChanges(changed);
    for (GameObject* go : changed) go->deliverActivityChange();
}

void GameObject::collectActivityChanges(std::vector<GameObject*>& changed) {
    Transform* p = transform_.parent_;
    // Uses the parent's cached flag, so a parent must be updated before the recursion reaches its
    // children.
    bool now = activeSelf_ && (!p || p->owner_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // children depend only on this flag
    // This hook has to run while the flag still holds its old value, and the one below after the
    // new value is set.
    for (auto& c : components_)
        if (!c->onRoster_ && c->idle_) Engine::beforeRunnableFlip(c.get());
    activeInHierarchy_ = now;
    if (now)
        for (auto& c : components_)
            if (!c->onRoster_) Engine::mayRunOffRoster(c.get());
    changed.push_back(this);
    for (Transform* k : transform_.children_) k->owner_->collectActivityChanges(changed);
}

void GameObject::deliverActivityChange() {
    const bool now = activeInHierarchy_;
    // Snapshot: callbacks may add components or children.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        if (activeInHierarchy_ != now) break;  // a callback flipped it back; that change delivers itself
        if (now) {
            // Skipped entirely, without OnEnable either, because OnEnable must not come before
            // Awake.
            if (AwakeBatch::deferring() && !c->awoken_) continue;  // the batch wakes it
            if (!c->awoken_) {
                c->awoken_ = true;
                if (!c->onRoster_) Engine::mayRunOffRoster(c);
                c->Awake();
            }
            // Checked afresh because Awake may have disabled the component or deactivated the
            // object.
            if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) {
                // Set before the call, so a setEnabled or SetActive inside OnEnable sees it as
                // delivered and can pair it with OnDisable.
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->killCoroutines(true);
            c->OnDisable();
        }
    }
}

void GameObject::addComponentImpl(Component* c) {
    scene_->registerComponent(c);
    if (AwakeBatch::deferring()) {
        AwakeBatch::enqueue(c);
        return;
    }
    if (!activeInHierarchy()) return;  // woken when first activated
    // A component disabled from the start still gets Awake; its OnEnable waits for
    // setEnabled(true).
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy() && !c->destroyed_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

void GameObject::Destroy() {
    if (destroyPending_) return;
    destroyPending_ = true;
    // Children enter the queue before their parent. The pending flag set above makes a second
    // call, direct or through a parent, do nothing.
    for (auto* ch : transform_.children()) ch->gameObject()->Destroy();
    scene_->destroyQueue_.push_back(this);
}

// ---- Component ----

Component::~Component() = default;

void Component::setIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    if (!idle && !onRoster_) Engine::updaterWoken(this);
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    // The engine is told before enabled_ changes and, when enabling, again afterwards, as with the
    // activity flag.
    if (!onRoster_ && idle_) Engine::beforeRunnableFlip(this);
    enabled_ = e;
    if (e && !onRoster_) Engine::mayRunOffRoster(this);
    // Before Awake only the flag is recorded; the code that wakes the component reads it to decide
    // on OnEnable.
    if (!awoken_ || destroyed_) return;
    if (e && gameObject_->activeInHierarchy() && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!e && enabledCalled_) {
        enabledCalled_ = false;
        killCoroutines(true);
        OnDisable();
    }
}

int Component::StartCoroutine(Sequence seq) {
    // 0 means nothing was started. Real ids begin at 1, so it matches no sequence.
    if (!seq.valid() || !isActiveAndEnabled()) return 0;
    int id = nextCoroutineId_++;
    Sequence::Handle h = seq.handle();
    // Listed before its first step, so code inside the sequence can already find it and stop it.
    coroutines_.push_back(Running{id, std::move(seq)});
    if (!onRoster_) Engine::sequenceOffRoster(this);
    // Runs up to its first wait now, as a direct call would. Keep the frame alive while it runs:
    // the vector may grow (another StartCoroutine inside) but the handle stays valid.
    Sequence::step(h);
    return id;
}

void Component::StopCoroutine(int id) {
    for (auto& r : coroutines_)
        if (r.id == id) r.id = -1;  // reaped by stepCoroutines; never destroyed while running
    // While stepCoroutines is looping, erasing would shift entries under its index. Unfinished
    // sequences stay listed in either case.
    if (!stepping_)
        std::erase_if(coroutines_, [](const Running& r) { return r.id == -1 && r.seq.done(); });
}

void Component::StopAllCoroutines() { killCoroutines(false); }

int Component::runningCoroutines() const {
    int n = 0;
    for (auto& r : coroutines_) n += r.id > 0 && !r.seq.done();
    return n;
}

namespace {
// fn is taken by value so that it lives in the coroutine frame across the wait.
Sequence invokeAfter(std::function<void()> fn, double delay) {
    co_await Wait(delay);
    fn();
}
}  // namespace

void Component::Invoke(std::function<void()> fn, double delaySeconds) {
    int id = StartCoroutine(invokeAfter(std::move(fn), delaySeconds));
    // The entry is created inside StartCoroutine, so it is found again by id to be flagged. On an
    // inactive component the id is 0, nothing matches, and the call is dropped rather than
    // postponed.
    for (auto& r : coroutines_)
        if (r.id == id) r.invoke = true;
}

void Component::CancelInvoke() {
    for (auto& r : coroutines_)
        if (r.invoke) r.id = -1;
}

void Component::killCoroutines(bool invokesToo) {
    // With invokesToo false, delayed calls from Invoke survive; disabling passes true and ends
    // them as well.
    for (auto& r : coroutines_)
        if (invokesToo || !r.invoke) r.id = -1;
    // A sequence that is executing right now (it disabled its own owner) is reaped after it suspends.
}

void Component::stepCoroutines() {
    if (coroutines_.empty()) return;
    stepping_ = true;
    // Index loop: a sequence may start another one.
    for (size_t i = 0; i < coroutines_.size(); ++i) {
        if (coroutines_[i].id <= 0) continue;
        // The handle is copied out because a step can grow the vector and move its entries.
        Sequence::Handle h = coroutines_[i].seq.handle();
        // Tested before each step, since the previous sequence may have disabled the component or
        // its object.
        if (!isActiveAndEnabled()) break;
        Sequence::step(h);
    }
    stepping_ = false;
    std::erase_if(coroutines_, [](const Running& r) { return r.id <= 0 || r.seq.done(); });
}

}  // namespace cs
