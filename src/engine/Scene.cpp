#include "engine/Scene.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MemoryStats.h"

namespace cs {

// ---- Scene ----

Scene::Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}

Scene::~Scene() { destroyAll(); }

GameObject* Scene::createObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, name));
    GameObject* go = objects_.back().get();
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        ++Transform::hierarchyChanges_;
        go->activeInHierarchy_ = parent->owner_->activeInHierarchy_;
    }
    return go;
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (!go->transform()->parent()) out.push_back(go.get());
    return out;
}

void Scene::registerComponent(Component* c) {
    components_.push_back(c);
    c->bornAt_ = Engine::snapshotSerial_;
    c->order_ = ++nextOrder_;
    c->onRoster_ = true;
    if (!rosterStale_) roster_.push_back(c);
}

void Scene::refreshRoster() {
    // Off the roster: started without a phase (or with only an Update that is idle), or not started
    // and unable to run (inactive UI is most of a scene); either way without sequences. Whatever
    // lets one run again puts it back.
    auto settled = [](const Component* c) {
        if (!c->coroutines_.empty()) return false;
        if (c->started_) return (!c->usesUpdate_ || c->idle_) && !c->usesLateUpdate_ && !c->usesFixedUpdate_;
        return !c->isActiveAndEnabled() || c->gameObject()->destroyPending();
    };
    if (rosterStale_) {
        roster_.clear();
        rosterJoins_.clear();
        for (Component* c : components_) {
            c->onRoster_ = !settled(c);
            if (c->onRoster_) roster_.push_back(c);
        }
        rosterStale_ = false;
        return;
    }
    std::erase_if(roster_, [&](Component* c) {
        if (!settled(c)) return false;
        c->onRoster_ = false;
        return true;
    });
    if (rosterJoins_.empty()) return;
    // Woken components rejoin where they stand in the scene's list: both lists run by order_.
    auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    std::sort(rosterJoins_.begin(), rosterJoins_.end(), byOrder);
    std::erase_if(rosterJoins_, [](Component* c) {
        if (c->onRoster_) return true;  // listed twice, or already back
        c->onRoster_ = true;
        return false;
    });
    std::vector<Component*> merged;
    merged.reserve(roster_.size() + rosterJoins_.size());
    std::merge(roster_.begin(), roster_.end(), rosterJoins_.begin(), rosterJoins_.end(), std::back_inserter(merged),
               byOrder);
    roster_.swap(merged);
    rosterJoins_.clear();
}

void Scene::destroyNow(GameObject* go) {
    // Children first would break OnDisable order expectations less than parents first; the platform
    // tears down parents before children, and so do we.
    for (auto& c : go->components_) {
        if (c->destroyed_) continue;
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
        c->killCoroutines(true);
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
    }
}

// The lists of components by type lose their destroyed entries the way the component list does,
// keeping their order, so that a lookup after a frame's destroys does not scan the whole scene
// again. A list that was out of date already is left to its rescan.
void Scene::keepTypeListsThroughFlush() {
    if (byType_.empty()) return;
    // destroyedBefore_[k]: how many of the first k components are going.
    destroyedBefore_.resize(components_.size() + 1);
    destroyedBefore_[0] = 0;
    for (std::size_t i = 0; i < components_.size(); ++i)
        destroyedBefore_[i + 1] = destroyedBefore_[i] + (components_[i]->destroyed_ ? 1 : 0);
    for (auto& [type, h] : byType_) {
        if (h.structure != structure_ || h.scanned > components_.size()) continue;
        std::erase_if(h.hits, [](const std::pair<Component*, void*>& e) { return e.first->destroyed_; });
        h.scanned -= destroyedBefore_[h.scanned];
        h.structure = structure_ + 1;
    }
}

void Scene::flushDestroyed() {
    if (destroyQueue_.empty()) return;
    // Callbacks may queue more destroys; drain until stable.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* go : queue) destroyNow(go);
    }
    for (auto& go : objects_) {
        if (!go->destroyPending_) continue;
        Transform* p = go->transform_.parent_;
        if (p && !p->owner_->destroyPending_) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &go->transform_), sib.end());
        }
    }
    keepTypeListsThroughFlush();
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    ++structure_;
    std::erase_if(roster_, [](Component* c) { return c->destroyed_; });
    std::erase_if(rosterJoins_, [](Component* c) { return c->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return go->destroyPending_; });
}

void Scene::destroyAll() {
    for (auto& go : objects_)
        if (!go->transform()->parent()) go->Destroy();
    flushDestroyed();
    objects_.clear();
    components_.clear();
    ++structure_;
    roster_.clear();
    rosterJoins_.clear();
}

// ---- AwakeBatch ----

namespace {
struct BatchState {
    int depth = 0;
    std::vector<Ref<Component>> queue;
};
BatchState& batch() {
    static BatchState b;
    return b;
}
}  // namespace

AwakeBatch::AwakeBatch() { ++batch().depth; }

AwakeBatch::~AwakeBatch() {
    auto& b = batch();
    if (--b.depth > 0) return;
    while (!b.queue.empty()) {
        auto queue = std::move(b.queue);
        b.queue.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c || c->destroyed_ || c->awoken_ || !c->gameObject()->activeInHierarchy()) continue;
            c->awoken_ = true;
            if (!c->onRoster_) Engine::mayRunOffRoster(c);
            c->Awake();
            if (c->enabled_ && !c->enabledCalled_ && c->gameObject()->activeInHierarchy() && !c->destroyed_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        }
    }
}

bool AwakeBatch::deferring() { return batch().depth > 0; }
void AwakeBatch::enqueue(Component* c) { batch().queue.emplace_back(c); }

// ---- SceneManager ----

namespace {
struct Pending {
    std::string name;
    std::shared_ptr<AsyncOperation> op;  // null for an immediate load
    int framesWaited = 0;
};
struct ManagerState {
    std::map<std::string, SceneManager::Builder> registry;
    std::map<std::string, int> builds;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> active;
    std::optional<Pending> pending;
};
ManagerState& ms() {
    static ManagerState s;
    return s;
}

constexpr std::size_t kFreeHeapKeptOverSwitch = std::size_t{16} << 20;

void switchTo(const std::string& name) {
    auto& s = ms();
    auto it = s.registry.find(name);
    if (it == s.registry.end()) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    if (s.active) {
        s.active->destroyAll();
        s.active.reset();
        // The old scene's pages go back to the system before the new one is built; without this
        // the allocator's high-water mark only ever rises over a long session. A board's worth
        // (a few MB) stays for the next scene to reuse: handing it back only to fault every page
        // in again cost more than the board's frames between two switches.
        if (MemoryStats::heapFreeBytes() > kFreeHeapKeptOverSwitch) MemoryStats::releaseFreeHeap();
    }
    s.active = std::make_unique<Scene>(name);
    ++s.builds[name];
    AwakeBatch batch;
    it->second(*s.active);
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { ms().registry[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return ms().registry.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) { ms().pending = Pending{name, nullptr, 0}; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    ms().pending = Pending{name, op, 0};
    return op;
}

void SceneManager::LoadSceneNow(const std::string& name) {
    // Inside a frame the components being iterated must outlive it: switch at its end instead.
    if (Engine::inFrame()) {
        LoadScene(name);
        return;
    }
    ms().pending.reset();
    switchTo(name);
}

Scene* SceneManager::activeScene() {
    auto& s = ms();
    if (!s.active) s.active = std::make_unique<Scene>("Untitled");
    return s.active.get();
}

Scene* SceneManager::persistentScene() {
    auto& s = ms();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
    return s.persistent.get();
}

std::string SceneManager::activeSceneName() { return ms().active ? ms().active->name() : ""; }

LoadedScenes SceneManager::loadedScenes() {
    LoadedScenes out;
    auto& s = ms();
    if (s.active) out.scenes_[out.count_++] = s.active.get();
    if (s.persistent) out.scenes_[out.count_++] = s.persistent.get();
    return out;
}

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    if (go->transform()->parent()) go->transform()->SetParent(nullptr, true);
    if (go->scene() == ms().persistent.get()) return;
    Engine::beforeComponentsMove();
    Scene* from = go->scene();
    Scene* to = persistentScene();
    // Move the object and its descendants, with their components, to the persistent scene.
    std::vector<GameObject*> tree{go};
    for (size_t i = 0; i < tree.size(); ++i)
        for (auto* ch : tree[i]->transform()->children()) tree.push_back(ch->gameObject());
    for (GameObject* g : tree) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(),
                               [&](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
        if (it == from->objects_.end()) continue;
        to->objects_.push_back(std::move(*it));
        from->objects_.erase(it);
        g->scene_ = to;
        for (auto& c : g->components_) {
            std::erase(from->components_, c.get());
            to->components_.push_back(c.get());
            c->order_ = ++Scene::nextOrder_;  // at the end of its new list
        }
    }
    from->rosterStale_ = to->rosterStale_ = true;
    ++from->structure_;
    ++to->structure_;
}

void SceneManager::endOfFrame() {
    auto& s = ms();
    for (Scene* sc : loadedScenes()) sc->flushDestroyed();
    if (!s.pending) return;
    Pending& p = *s.pending;
    if (p.op) {
        // A background load: report progress for a few frames before the switch.
        ++p.framesWaited;
        p.op->progress = std::min(0.9f, 0.3f * static_cast<float>(p.framesWaited));
        if (p.op->progress < 0.9f || !p.op->allowSceneActivation) return;
    }
    Pending done = std::move(p);
    s.pending.reset();
    switchTo(done.name);
    if (done.op) {
        done.op->progress = 1.0f;
        done.op->isDone = true;
    }
}

bool SceneManager::switchPending() { return ms().pending.has_value(); }

void SceneManager::shutdown() {
    auto& s = ms();
    s.pending.reset();
    if (s.active) s.active->destroyAll();
    s.active.reset();
    if (s.persistent) s.persistent->destroyAll();
    s.persistent.reset();
    s.builds.clear();
}

void SceneManager::clearRegistry() { ms().registry.clear(); }

int SceneManager::buildCount(const std::string& name) {
    auto it = ms().builds.find(name);
    return it == ms().builds.end() ? 0 : it->second;
}

// ---- Instantiate ----

GameObject* Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    AwakeBatch batch;
    GameObject* go = tmpl(parent);
    if (go) {
        go->transform()->setPosition(position);
        go->transform()->setRotation(rotation);
    }
    return go;
}

GameObject* Instantiate(const Template& tmpl, Transform* parent) {
    AwakeBatch batch;
    return tmpl(parent);
}

}  // namespace cs
