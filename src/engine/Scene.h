// Scenes and the scene registry. A scene is built by its registered builder; loading switches at
// the end of the frame, asynchronously over a few frames on request. Objects marked
// DontDestroyOnLoad live in the persistent scene and survive every switch.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Random.h"

namespace cs {

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool persistent() const { return persistent_; }
    std::vector<GameObject*> rootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }
    // Every component of the scene, in creation order (destroyed ones leave at the end of the frame).
    const std::vector<Component*>& components() const { return components_; }

    GameObject* createObject(const std::string& name, Transform* parent = nullptr);

    // The components a cast to T succeeds for, in list order, each with its T pointer. Kept per type
    // and brought up to date from the components added since: lookups by type (the main camera, the
    // canvases, a board's controller) come every frame and the list changes far less often.
    template <class T>
    const std::vector<std::pair<Component*, void*>>& componentsOfType();

    // Every object torn down now (OnDisable, OnDestroy), as when the scene unloads.
    void destroyAll();

    Rng gameplayRng{1};
    Rng cosmeticRng{2};

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Engine;
    void registerComponent(Component* c);
    void destroyNow(GameObject* go);
    void flushDestroyed();
    void keepTypeListsThroughFlush();
    // Drops the components that need nothing more from a frame, or rebuilds the roster when
    // components moved in or got sequences while off it.
    void refreshRoster();
    void joinRoster(Component* c) { rosterJoins_.push_back(c); }

    std::string name_;
    bool persistent_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; compacted at the end of each frame
    // The components a frame has to visit, in creation order: not yet started, using a phase or
    // running sequences. Started components without any are the bulk of a board (renderers,
    // colliders), and walking them every frame cost more than the frame's own work.
    std::vector<Component*> roster_;
    bool rosterStale_ = true;
    struct TypeHits {
        uint64_t structure = ~uint64_t{0};
        std::size_t scanned = 0;
        std::vector<std::pair<Component*, void*>> hits;
    };
    std::unordered_map<const std::type_info*, TypeHits> byType_;
    std::vector<std::size_t> destroyedBefore_;  // scratch of keepTypeListsThroughFlush
    uint64_t structure_ = 0;  // bumped when components leave or move; additions only append
    std::vector<Component*> rosterJoins_;  // woken off the roster; merged in by order at the next refresh
    static inline uint64_t nextOrder_ = 0;
    std::vector<GameObject*> destroyQueue_;
};

struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

// The loaded scenes, the active one first: at most two, handed out without allocating since the
// frame asks for them several times.
class LoadedScenes {
public:
    Scene* const* begin() const { return scenes_; }
    Scene* const* end() const { return scenes_ + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Scene* operator[](std::size_t i) const { return scenes_[i]; }

private:
    friend class SceneManager;
    Scene* scenes_[2] = {nullptr, nullptr};
    std::size_t count_ = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);

    // Switches at the end of the current frame.
    static void LoadScene(const std::string& name);
    // Reports progress over a few frames, then switches at the end of a frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Immediate switch, for start-up and tests outside a frame.
    static void LoadSceneNow(const std::string& name);

    static Scene* activeScene();
    static Scene* persistentScene();
    static std::string activeSceneName();
    static LoadedScenes loadedScenes();
    static void DontDestroyOnLoad(GameObject* go);

    // Called by the engine at the end of every frame: destroy queue first, then any scene switch.
    static void endOfFrame();
    static bool switchPending();
    // Unloads everything, persistent objects included; the registry stays.
    static void shutdown();
    static void clearRegistry();
    // Times a scene has been built, by name (tests check reloads).
    static int buildCount(const std::string& name);
};

// While alive, new components are not woken; at the end every queued one gets Awake then OnEnable,
// so a builder or template can wire a whole tree before any component sees it.
class AwakeBatch {
public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
    static bool deferring();
    static void enqueue(Component* c);
};

// A template ("prefab") is a function that builds a fresh object tree under the given parent.
using Template = std::function<GameObject*(Transform* parent)>;
GameObject* Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);

template <class T>
const std::vector<std::pair<Component*, void*>>& Scene::componentsOfType() {
    TypeHits& h = byType_[&typeid(T)];
    if (h.structure != structure_) {
        h.structure = structure_;
        h.scanned = 0;
        h.hits.clear();
    }
    for (; h.scanned < components_.size(); ++h.scanned) {
        Component* c = components_[h.scanned];
        if (T* t = detail::componentAs<T>(c)) h.hits.emplace_back(c, static_cast<void*>(t));
    }
    return h.hits;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* s : SceneManager::loadedScenes())
        for (const auto& [c, t] : s->componentsOfType<T>()) {
            GameObject* go = c->gameObject();
            if (!go->destroyPending() && (includeInactive || go->activeInHierarchy())) out.push_back(static_cast<T*>(t));
        }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace cs
