/*
 * Addresses scene objects by slash-separated paths, dumps the running scene as JSON, and parses,
 * replays and records input as JSON steps. Paths are built and resolved with the same sibling
 * numbering, so a path from a dump can be used in a script. Scripts, dumps and recordings measure
 * y downwards from the top of the screen, while Input and the UI measure it upwards; flipY
 * converts between them. ScriptRunner turns steps into events queued by frame and feeds them to
 * Input, and InputRecorder reads Input back and writes the form that parseScript accepts.
 */
#include "engine/UiAutomation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/json/JsonBounds.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/UISystem.h"

namespace cs::automation {

namespace {
// Built on first use, so a tag can be added even while other globals are being initialised.
std::vector<std::string>& worldTagList() {
    static std::vector<std::string> tags;
    return tags;
}
// Per tag, a function that returns the text of a JSON object whose fields collectWorld merges into
// the dump entry.
std::map<std::string, std::function<std::string(const GameObject*)>>& worldFields() {
    static std::map<std::string, std::function<std::string(const GameObject*)>> f;
    return f;
}
}  // namespace

namespace {

using json = nlohmann::ordered_json;

// Roots of all loaded scenes share one list, so equal names in two scenes are numbered as if they
// were siblings.
std::vector<GameObject*> allRoots() {
    std::vector<GameObject*> roots;
    for (Scene* s : SceneManager::loadedScenes())
        for (GameObject* go : s->rootObjects())
            if (!go->destroyPending()) roots.push_back(go);
    return roots;
}

// Inactive children stay in the list, so hiding one does not renumber the others; children
// awaiting destruction are left out, which does.
std::vector<GameObject*> childrenOf(const GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* t : go->transform()->children())
        if (!t->gameObject()->destroyPending()) out.push_back(t->gameObject());
    return out;
}

// "Name", "Name#1", ... among siblings, in sibling order.
std::string uniqueName(const GameObject* go, const std::vector<GameObject*>& siblings) {
    // Counts the siblings of the same name that come before this one: A, B, A, A become A, B, A#1,
    // A#2.
    int same = 0;
    for (GameObject* s : siblings) {
        if (s == go) break;
        if (s->name == go->name) ++same;
    }
    return same == 0 ? go->name : go->name + "#" + std::to_string(same);
}

// The result runs parallel to siblings: callers use names[i] for siblings[i], so nothing may be
// skipped here.
std::vector<std::string> namesOf(const std::vector<GameObject*>& siblings) {
    std::vector<std::string> out;
    for (GameObject* s : siblings) out.push_back(uniqueName(s, siblings));
    return out;
}

// Its own inverse, so it serves both directions: on a screen 1920 high, 500 becomes 1420 and 1420
// becomes 500.
double flipY(double yUp) {
    return static_cast<double>(Screen::height) - yUp;
}

// With a height of 1920, a rectangle whose bottom is at 100 and whose height is 50 gets a top of
// 1770.
json rectJson(const Rect& r) {
    // y down: the rectangle's top edge is measured from the top of the screen.
    return json::array({r.x, flipY(static_cast<double>(r.y) + r.height), r.width, r.height});
}

// Widgets are looked for in a first pass of their own, so a button that also carries an Image is a
// button whatever the component order. For widgets *graphic stays null, which leaves alpha out of
// their dump entry; an empty result means the object is not listed.
std::string kindOf(GameObject* go, Graphic** graphic) {
    *graphic = nullptr;
    for (auto& c : go->components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Slider*>(c.get())) return "slider";
        if (dynamic_cast<Toggle*>(c.get())) return "toggle";
        if (dynamic_cast<Button*>(c.get())) return "button";
    }
    for (auto& c : go->components()) {
        if (!c->enabled()) continue;
        if (auto* t = dynamic_cast<Text*>(c.get())) {
            *graphic = t;
            return "text";
        }
        if (auto* img = dynamic_cast<Image*>(c.get())) {
            *graphic = img;
            return go->transform()->childCount() > 0 && img->icon.empty() && !img->texture ? "panel"
                                                                                           : "image";
        }
    }
    return "";
}

// A widget's own label: its text, else the nearest active text below it (breadth first, so a
// card's title wins over the small print inside its badges).
std::string labelOf(GameObject* go) {
    std::vector<GameObject*> queue{go};
    // Goes by index because push_back grows the queue during the loop and would invalidate
    // iterators.
    for (size_t i = 0; i < queue.size(); ++i) {
        GameObject* g = queue[i];
        // The first enabled text ends the search, even when its string is empty.
        if (auto* t = g->GetComponent<Text>(); t && t->enabled()) return t->text;
        for (GameObject* c : childrenOf(g))
            if (c->activeInHierarchy()) queue.push_back(c);
    }
    return "";
}

// An inactive object hides its whole subtree. An active one without a RectTransform or a known
// kind adds no entry of its own, but its children are still visited, so a button's label also
// appears as a separate text element.
void collectElements(GameObject* go, const std::string& path, json& out) {
    if (!go->activeInHierarchy()) return;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        Graphic* graphic = nullptr;
        const std::string kind = kindOf(go, &graphic);
        if (!kind.empty()) {
            json e;
            e["path"] = path;
            e["name"] = go->name;
            e["kind"] = kind;
            e["rect"] = rectJson(UISystem::drawnRect(rt));
            auto* sel = go->GetComponent<Selectable>();
            e["interactable"] = sel ? sel->isActiveAndEnabled() && sel->isInteractable() : false;
            // Whether a touch at its centre would reach it now, or lands on something above it
            // (a modal panel's backdrop, a pop-up).
            if (sel) {
                const Rect r = UISystem::drawnRect(rt);
                e["hittable"] = UISystem::hitTest({r.x + r.width * 0.5f, r.y + r.height * 0.5f}) == sel;
            }
            // Panels and images that are not widgets get an empty text, so they do not repeat the
            // text of their children.
            e["text"] = (kind == "text" || sel) ? labelOf(go) : "";
            if (auto* s = go->GetComponent<Slider>()) e["value"] = s->value();
            if (auto* t = go->GetComponent<Toggle>()) e["value"] = t->isOn() ? 1 : 0;
            if (graphic) e["alpha"] = UISystem::effectiveAlpha(graphic);
            out.push_back(std::move(e));
        }
    }
    const auto kids = childrenOf(go);
    const auto names = namesOf(kids);
    for (size_t i = 0; i < kids.size(); ++i) collectElements(kids[i], path + "/" + names[i], out);
}

struct WorldBox {
    glm::vec3 centre;
    std::vector<glm::vec3> corners;
};

// Takes the object's own collider, then one found below it. With none, the position is the only
// corner, and the screen rectangle shrinks to a point.
WorldBox worldBoxOf(GameObject* go) {
    WorldBox b;
    BoxCollider* box = go->GetComponent<BoxCollider>();
    if (!box) box = go->GetComponentInChildren<BoxCollider>();
    if (!box) {
        b.centre = go->transform()->position();
        b.corners = {b.centre};
        return b;
    }
    Transform* t = box->transform();
    const glm::vec3 c = box->center(), h = box->size() * 0.5f;
    b.centre = t->TransformPoint(c);
    // The three low bits of i choose the sign on each axis: i = 5 gives +x, -y, +z. Each corner is
    // transformed separately, so the box's rotation and scale are kept.
    for (int i = 0; i < 8; ++i)
        b.corners.push_back(
            t->TransformPoint(c + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
    return b;
}

// The on-screen rectangle (y down) of the object's box through the main camera.
std::optional<Rect> screenRectOf(GameObject* go, glm::dvec2* centre) {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const WorldBox b = worldBoxOf(go);
    // Starts inside out, so the first corner sets both limits.
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& p : b.corners) {
        const glm::vec3 s = cam->WorldToScreenPoint(p);
        // One corner at or behind the camera rejects the whole object, since its projection would
        // distort the rectangle.
        if (s.z <= 0.0f) return std::nullopt;
        lo = glm::min(lo, glm::vec2(s));
        hi = glm::max(hi, glm::vec2(s));
    }
    const glm::vec3 c = cam->WorldToScreenPoint(b.centre);
    // The centre is flipped to y down here, but the returned rectangle keeps the camera's y-up
    // pixels, which rectJson flips later. The centre is left untouched when nothing is returned.
    if (centre) *centre = {c.x, flipY(c.y)};
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Only objects with a registered tag get an entry, but untagged ones are still walked through, so
// tagged objects are found at any depth below active parents.
void collectWorld(GameObject* go, const std::string& path, const std::set<std::string>& tags, json& out) {
    if (!go->activeInHierarchy()) return;
    if (tags.count(go->tag)) {
        json e;
        e["path"] = path;
        e["name"] = go->name;
        e["tag"] = go->tag;
        const glm::vec3 p = go->transform()->position();
        e["position"] = json::array({p.x, p.y, p.z});
        const glm::vec3 f = go->transform()->forward();
        e["forward"] = json::array({f.x, f.y, f.z});
        glm::dvec2 centre{0.0};
        if (auto r = screenRectOf(go, &centre)) {
            e["rect"] = rectJson(*r);
            e["screen"] = json::array({centre.x, centre.y});
            // Which way the object's forward axis runs on screen (y down), for drags along it.
            if (Camera* cam = Camera::main()) {
                const glm::vec3 a = cam->WorldToScreenPoint(p), b = cam->WorldToScreenPoint(p + f);
                // The y difference is negated for y down: a forward axis that runs 30 pixels up
                // the screen gives -30 before normalising.
                glm::dvec2 d(static_cast<double>(b.x) - a.x, -(static_cast<double>(b.y) - a.y));
                // An axis pointing almost straight at the camera has next to no length on screen,
                // and normalising zero would give NaN, so such a vector is left as it is.
                if (glm::length(d) > 1e-6) d = glm::normalize(d);
                e["screenForward"] = json::array({d.x, d.y});
            }
        } else {
            e["rect"] = nullptr;
        }
        if (auto f = worldFields().find(go->tag); f != worldFields().end()) {
            // With exceptions switched off, malformed text gives a discarded value, which is not
            // an object and is skipped. The merge comes after the built-in fields, so an extra
            // field of the same name replaces the built-in one.
            const json extra = json::parse(f->second(go), nullptr, false);
            if (extra.is_object())
                for (const auto& [k, v] : extra.items()) e[k] = v;
        }
        out.push_back(std::move(e));
    }
    const auto kids = childrenOf(go);
    const auto names = namesOf(kids);
    for (size_t i = 0; i < kids.size(); ++i) collectWorld(kids[i], path + "/" + names[i], tags, out);
}

// Names come from the full root list, as in findByPath, so the paths built from them resolve
// again.
template <class Fn>
void forEachRoot(Fn fn) {
    const auto roots = allRoots();
    const auto names = namesOf(roots);
    for (size_t i = 0; i < roots.size(); ++i) fn(roots[i], names[i]);
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t from = 0;
    // The <= lets an empty last part through: "A/B/" gives A, B and an empty name, so a trailing
    // slash is looked up as a child and not dropped. An empty path gives one empty part.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    return parts;
}

std::string listOf(const std::vector<GameObject*>& objs, const std::string& prefix) {
    std::string out;
    // Names are worked out before the inactive objects are skipped, so the number suffixes shown
    // are the ones findByPath expects.
    const auto names = namesOf(objs);
    for (size_t i = 0; i < objs.size(); ++i) {
        if (!objs[i]->activeInHierarchy()) continue;
        if (!out.empty()) out += ", ";
        out += prefix + names[i];
    }
    return out.empty() ? "(nothing active)" : out;
}

}  // namespace

const std::vector<std::string>& worldTags() { return worldTagList(); }

// Adding a tag again keeps a single entry. A new fields function replaces the old one, while an
// empty one leaves the old one in place.
void addWorldTag(const std::string& tag, std::function<std::string(const GameObject*)> fields) {
    std::vector<std::string>& tags = worldTagList();
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    if (fields) worldFields()[tag] = std::move(fields);
}

// Climbs to the root and then joins the parts in reverse. The result suits findByPath as long as
// every object on the way is active and no name contains a slash, which splitPath would cut.
std::string pathOf(const GameObject* go) {
    std::vector<std::string> parts;
    for (const GameObject* g = go; g;) {
        const Transform* parent = g->transform()->parent();
        std::vector<GameObject*> siblings = parent ? childrenOf(parent->gameObject()) : allRoots();
        parts.push_back(uniqueName(g, siblings));
        g = parent ? parent->gameObject() : nullptr;
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
}

// Goes down one level per part and only through active objects. On failure the error names the
// deepest part that matched and lists the active objects there; on success *error is not touched.
GameObject* findByPath(const std::string& path, std::string* error) {
    const auto parts = splitPath(path);
    std::vector<GameObject*> level = allRoots();
    std::string walked;
    GameObject* found = nullptr;
    for (const std::string& part : parts) {
        const auto names = namesOf(level);
        found = nullptr;
        for (size_t i = 0; i < level.size(); ++i)
            if (names[i] == part && level[i]->activeInHierarchy()) found = level[i];
        if (!found) {
            if (error)
                *error = "no active element \"" + path + "\"; under " +
                         (walked.empty() ? "the scene root" : "\"" + walked + "\"") +
                         " there is: " + listOf(level, walked.empty() ? "" : walked + "/");
            return nullptr;
        }
        walked += (walked.empty() ? "" : "/") + part;
        level = childrenOf(found);
    }
    return found;
}

// Gives the centre in y-down pixels, from the drawn rectangle for UI and through the main camera
// for world objects. It does not check whether the point lies within the screen or is covered;
// isReady tests covering for widgets.
std::optional<glm::dvec2> tapPointOf(GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) {
        const Rect r = UISystem::drawnRect(rt);
        return glm::dvec2(static_cast<double>(r.x) + r.width * 0.5,
                          flipY(static_cast<double>(r.y) + r.height * 0.5));
    }
    glm::dvec2 centre{0.0};
    if (screenRectOf(go, &centre)) return centre;
    return std::nullopt;
}

bool isReady(GameObject* go) {
    if (!go || !go->activeInHierarchy() || go->destroyPending()) return false;
    auto* sel = go->GetComponent<Selectable>();
    // Objects that are not widgets, such as a text or a world object, count as ready as soon as
    // they are active.
    if (!sel) return true;
    if (!sel->isActiveAndEnabled() || !sel->isInteractable()) return false;
    // Not covered: a tap at its centre would reach it (no fade, pop-up or panel in the way).
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return true;
    const Rect r = UISystem::drawnRect(rt);
    return UISystem::hitTest({r.x + r.width * 0.5f, r.y + r.height * 0.5f}) == sel;
}

// Elements and world objects are collected in one walk over the roots, into two separate lists.
std::string dumpJson(double t) {
    json j;
    j["t"] = t;
    j["scene"] = SceneManager::activeSceneName();
    j["size"] = json::array({Screen::width, Screen::height});
    json elements = json::array(), world = json::array();
    const std::set<std::string> tags(worldTags().begin(), worldTags().end());
    forEachRoot([&](GameObject* go, const std::string& name) {
        collectElements(go, name, elements);
        collectWorld(go, name, tags, world);
    });
    j["elements"] = std::move(elements);
    j["world"] = std::move(world);
    if (Camera* cam = Camera::main()) {
        const glm::vec3 p = cam->transform()->position();
        const glm::mat4 vp = cam->viewProjectionMatrix();
        json m = json::array();
        // Written column by column, as glm stores it: vp[c][r] lands at index c * 4 + r, so
        // vp[3][1] is entry 13.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.push_back(vp[c][r]);
        j["camera"] = {{"path", pathOf(cam->gameObject())},
                       {"position", json::array({p.x, p.y, p.z})},
                       {"viewProjection", std::move(m)}};
    } else {
        j["camera"] = nullptr;
    }
    return j.dump(2);
}

bool writeDump(const std::string& path, double t, std::string* error) {
    return writeFileAtomic(path, dumpJson(t) + "\n", error);
}

// Puts the time before the extension: "out/ui.json" at 2.5 gives "out/ui-2.5.json".
std::string periodicDumpPath(const std::string& base, double t) {
    std::string stem = base, ext = ".json";
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    // Only a dot after the last slash starts an extension, so "run.1/dump" keeps its folder name
    // whole and gets ".json".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = base.substr(0, dot);
        ext = base.substr(dot);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    std::string ts = buf;
    while (!ts.empty() && ts.back() == '0') ts.pop_back();
    // The zeros are stripped first and stop at the dot, so 10.000 turns into "10." and then "10",
    // never "1".
    if (!ts.empty() && ts.back() == '.') ts.pop_back();
    return stem + "-" + ts + ext;
}

// ---------------------------------------------------------------- script parsing

namespace {

// Indexed by the numeric value of Key, so the names must stand in the order of the enum.
const char* const kKeyNames[] = {"Escape", "F1", "Space", "Enter",  "Left",
                                 "Right",  "Up", "Down",  "PageUp", "PageDown", "P"};
// Catches a key added without a name, but not a change of order.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

// Thrown by the step parsers below and caught in parseScript, which turns it into an ordinary
// error string.
struct ParseError {
    std::string message;
};

[[noreturn]] void bad(size_t step, const std::string& field, const std::string& why) {
    throw ParseError{"step " + std::to_string(step) + ": field \"" + field + "\" " + why};
}

// A missing field gives the fallback unchecked. Zero passes unless positive is set, so "at": 0 is
// allowed and "duration": 0 is not.
double number(const json& s, size_t i, const char* field, double fallback, bool positive) {
    if (!s.contains(field)) return fallback;
    const json& v = s[field];
    if (!v.is_number()) bad(i, field, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0.0 || (positive && d == 0.0))
        bad(i, field, positive ? "must be a positive number" : "must not be negative");
    return d;
}

// Checks only the shape and that both numbers are finite; points outside the screen are accepted.
glm::dvec2 point(const json& v, size_t i, const char* field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        bad(i, field, "must hold points as [x, y] in screen pixels");
    const glm::dvec2 p(v[0].get<double>(), v[1].get<double>());
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        bad(i, field, "holds a point that is not a finite number");
    return p;
}

ScriptStep parseStep(const json& s, size_t i) {
    if (!s.is_object())
        throw ParseError{"step " + std::to_string(i) +
                         ": must be an object such as {\"at\": 1, \"tap\": \"Canvas/PlayButton\"}"};
    static const std::set<std::string> known = {"at",      "tap",     "drag",   "duration",
                                                "key",     "waitFor", "timeout", "dismiss"};
    // Unknown fields are errors, so a misspelt name is reported and not silently ignored.
    for (auto it = s.begin(); it != s.end(); ++it)
        if (!known.count(it.key()))
            bad(i, it.key(), "is not a step field (at, tap, drag, duration, key, waitFor, timeout)");
    int actions = 0;
    for (const char* a : {"tap", "drag", "key", "waitFor"}) actions += s.contains(a) ? 1 : 0;
    if (actions != 1)
        throw ParseError{"step " + std::to_string(i) +
                         ": needs exactly one of \"tap\", \"drag\", \"key\", \"waitFor\""};
    ScriptStep st;
    st.at = number(s, i, "at", 0.0, false);
    // A field that belongs to another action is refused as well, since the branches below would
    // never read it.
    if (s.contains("duration") && !s.contains("drag")) bad(i, "duration", "belongs to a drag");
    if (s.contains("timeout") && !s.contains("waitFor")) bad(i, "timeout", "belongs to a waitFor");
    if (s.contains("dismiss") && !s.contains("waitFor")) bad(i, "dismiss", "belongs to a waitFor");
    if (s.contains("tap")) {
        const json& v = s["tap"];
        if (v.is_string()) {
            st.kind = ScriptStep::Kind::TapPath;
            st.path = v.get<std::string>();
            if (st.path.empty()) bad(i, "tap", "must not be an empty path");
        } else {
            st.kind = ScriptStep::Kind::TapPoint;
            if (!v.is_array()) bad(i, "tap", "must be an element path or [x, y]");
            st.points = {point(v, i, "tap")};
        }
    } else if (s.contains("drag")) {
        st.kind = ScriptStep::Kind::Drag;
        const json& v = s["drag"];
        if (!v.is_array() || v.size() < 2)
            bad(i, "drag", "must list at least two points [[x0, y0], [x1, y1]]");
        // At least two points are guaranteed from here on, which along() needs to have a segment.
        for (const json& p : v) st.points.push_back(point(p, i, "drag"));
        st.duration = number(s, i, "duration", 0.2, true);
    } else if (s.contains("key")) {
        st.kind = ScriptStep::Kind::Key;
        if (!s["key"].is_string()) bad(i, "key", "must be a key name");
        auto k = keyFromName(s["key"].get<std::string>());
        if (!k)
            bad(i, "key", "names no key (Escape, F1, Space, Enter, Left, Right, Up, Down, PageUp, PageDown, P)");
        st.key = *k;
    } else {
        st.kind = ScriptStep::Kind::WaitFor;
        if (!s["waitFor"].is_string() || s["waitFor"].get<std::string>().empty())
            bad(i, "waitFor", "must be an element path");
        st.path = s["waitFor"].get<std::string>();
        st.timeout = number(s, i, "timeout", 10.0, true);
        // An empty dismiss has to be refused, because the runner reads an empty string as no
        // dismiss at all.
        if (s.contains("dismiss")) {
            if (!s["dismiss"].is_string() || s["dismiss"].get<std::string>().empty())
                bad(i, "dismiss", "must be an element path");
            else
                st.dismiss = s["dismiss"].get<std::string>();
        }
    }
    return st;
}

}  // namespace

// The key must be below Key::Count; there is no range check.
const char* keyName(Key k) {
    return kKeyNames[static_cast<size_t>(k)];
}

// Matches exactly, including upper and lower case, and is the inverse of keyName.
std::optional<Key> keyFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

// Accepts a bare list of steps or an object that holds one; a bare list leaves scene and seconds
// at their defaults. The fields size and fixedDt, which InputRecorder::json writes, are allowed
// but not read here.
std::optional<Script> parseScript(const std::string& text, std::string* error) {
    const json j = parseJsonOrDiscarded<json>(text);
    auto fail = [&](const std::string& why) -> std::optional<Script> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (j.is_discarded()) return fail("not valid JSON");
    Script script;
    // Points at the whole document or at its "steps" list, so both forms share the loop below
    // without copying.
    const json* steps = &j;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const std::set<std::string> known = {"scene", "steps", "seconds", "size", "fixedDt"};
            if (!known.count(it.key()))
                return fail("field \"" + it.key() + "\" is not a script field (scene, steps, seconds)");
        }
        if (!j.contains("steps") || !j["steps"].is_array())
            return fail("field \"steps\" must be a list of steps");
        if (j.contains("scene")) {
            if (!j["scene"].is_string() || j["scene"].get<std::string>().empty())
                return fail("field \"scene\" must be a scene name");
            script.scene = j["scene"].get<std::string>();
        }
        if (j.contains("seconds")) {
            if (!j["seconds"].is_number() || !std::isfinite(j["seconds"].get<double>()) ||
                j["seconds"].get<double>() < 0)
                return fail("field \"seconds\" must be a non-negative number");
            script.seconds = j["seconds"].get<double>();
        }
        steps = &j["steps"];
    } else if (!j.is_array()) {
        return fail("must be a list of steps or {\"scene\": name, \"steps\": [...]}");
    }
    try {
        // Steps are numbered from 1 in messages, as the runner does too, and the first bad one
        // ends the parse.
        for (size_t i = 0; i < steps->size(); ++i) script.steps.push_back(parseStep((*steps)[i], i + 1));
    } catch (const ParseError& e) {
        return fail(e.message);
    }
    return script;
}

std::optional<Script> loadScript(const std::string& path, std::string* error) {
    auto text = readTextFile(path);
    if (!text) {
        if (error) *error = "cannot read the file";
        return std::nullopt;
    }
    return parseScript(*text, error);
}

// ---------------------------------------------------------------- runner

namespace {

glm::vec2 toInput(glm::dvec2 yDown) {
    return {static_cast<float>(yDown.x), static_cast<float>(flipY(yDown.y))};
}

// The polyline at step i of n: with n + 1 points, step i is exactly point i.
glm::dvec2 along(const std::vector<glm::dvec2>& pts, int i, int n) {
    // Every segment takes the same share of the n steps, whatever its length. With 3 points and n
    // = 4, step 3 gives num = 6, k = 1 and f = 0.5: halfway along the second segment.
    const long segs = static_cast<long>(pts.size()) - 1;
    const long num = static_cast<long>(i) * segs;
    // At i = n the quotient equals segs, one past the last segment; the min keeps k + 1 inside the
    // list and makes f 1.
    const long k = std::min(num / n, segs - 1);
    const double f = static_cast<double>(num - k * n) / n;
    // Returns the stored point without any arithmetic, so no rounding creeps into a replayed
    // recording.
    if (f == 0.0) return pts[static_cast<size_t>(k)];
    return pts[static_cast<size_t>(k)] + (pts[static_cast<size_t>(k) + 1] - pts[static_cast<size_t>(k)]) * f;
}

}  // namespace

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

// Moving next_ to the end keeps beforeFrame from starting another step after a failure.
void ScriptRunner::fail(const std::string& why) {
    failed_ = true;
    failure_ = why;
    next_ = script_.steps.size();
    pending_.clear();
    waiting_ = false;
}

// Translates a step into events with frame offsets counted from now, in rising order as injectDue
// expects. The caller has already advanced next_, so it equals the step's number counted from 1.
void ScriptRunner::start(const ScriptStep& s, double now) {
    frame_ = 0;
    pending_.clear();
    switch (s.kind) {
        case ScriptStep::Kind::TapPath: {
            std::string err;
            // The path is resolved once, when the step starts; the release goes to the same point
            // even if the element moves in between.
            GameObject* go = findByPath(s.path, &err);
            if (!go) return fail("step " + std::to_string(next_) + ": tap: " + err);
            auto p = tapPointOf(go);
            if (!p)
                return fail("step " + std::to_string(next_) + ": tap: \"" + s.path + "\" is not on screen");
            // Press and release are one frame apart. The key is only a filler here, since
            // injectDue reads it for KeyPress alone.
            pending_ = {{0, RawEvent::Down, *p, Key::Escape}, {1, RawEvent::Up, *p, Key::Escape}};
            break;
        }
        case ScriptStep::Kind::TapPoint:
            pending_ = {{0, RawEvent::Down, s.points[0], Key::Escape},
                        {1, RawEvent::Up, s.points[0], Key::Escape}};
            break;
        case ScriptStep::Kind::Drag: {
            // A frame's worth of movement per frame of the drag's duration, at least one frame.
            const int n = std::max(1, static_cast<int>(std::lround(s.duration / fixedFrame_)));
            for (int i = 0; i <= n; ++i)
                pending_.push_back({i,
                                    i == 0   ? RawEvent::Down
                                    : i == n ? RawEvent::Up
                                             : RawEvent::Move,
                                    along(s.points, i, n), Key::Escape});
            break;
        }
        case ScriptStep::Kind::Key:
            pending_ = {{0, RawEvent::KeyPress, {}, s.key}};
            break;
        case ScriptStep::Kind::WaitFor:
            // Nothing is queued for a wait; beforeFrame polls the element on each frame.
            waiting_ = true;
            waitStarted_ = now;
            break;
    }
}

// Sends what is due by frame_ but does not advance it; the callers do that once per frame. Pointer
// events all use finger 0.
void ScriptRunner::injectDue() {
    while (!pending_.empty() && pending_.front().frameOffset <= frame_) {
        // Copied because the erase on the next line would leave a reference dangling.
        const RawEvent e = pending_.front();
        pending_.erase(pending_.begin());
        switch (e.kind) {
            case RawEvent::Down:
                Input::pointerDown(0, toInput(e.pos));
                break;
            case RawEvent::Move:
                Input::pointerMove(0, toInput(e.pos));
                break;
            case RawEvent::Up:
                Input::pointerUp(0, toInput(e.pos));
                break;
            case RawEvent::KeyPress:
                Input::keyDown(e.key);
                break;
        }
    }
}

// Loops so that one frame can finish a step and start the next; it returns as soon as something
// has to wait for a later frame.
void ScriptRunner::beforeFrame(double now, double frameDt) {
    // A frame time of zero or less keeps the last usable value, which start() divides by.
    fixedFrame_ = frameDt > 0 ? frameDt : fixedFrame_;
    // Half a frame of slack: step times are sums of frame times, exact up to rounding.
    const double slack = fixedFrame_ * 0.5;
    for (;;) {
        if (waiting_) {
            // next_ was advanced when the wait started, so the waiting step is the one before it.
            const ScriptStep& s = script_.steps[next_ - 1];
            if (!pending_.empty()) {  // a dismissing tap still in flight
                injectDue();
                ++frame_;
                return;
            }
            std::string err;
            GameObject* go = findByPath(s.path, &err);
            if (go && isReady(go)) {
                waiting_ = false;
                // The wait ends when the element is ready, so the next step's at counts from this
                // moment and a step with at 0 starts in this same frame.
                prevEnd_ = now;
                continue;
            }
            if (!s.dismiss.empty()) {
                std::string ignored;
                GameObject* cover = findByPath(s.dismiss, &ignored);
                // While the target is not ready, a ready cover is tapped: the press goes out now
                // and the release on the next frame, through the branch above. The wait then
                // carries on and may tap the cover again.
                if (auto p = cover && isReady(cover) ? tapPointOf(cover) : std::nullopt) {
                    frame_ = 0;
                    pending_ = {{0, RawEvent::Down, *p, Key::Escape}, {1, RawEvent::Up, *p, Key::Escape}};
                    injectDue();
                    ++frame_;
                    return;
                }
            }
            // The tiny margin keeps rounding in the summed times from ending a wait that is
            // exactly at its limit.
            if (now - waitStarted_ > s.timeout + 1e-9) {
                fail("step " + std::to_string(next_) + ": waitFor \"" + s.path + "\" timed out after " +
                     std::to_string(s.timeout) + " s, at " + std::to_string(now) + " s (" + err +
                     (go ? "; it is there but not interactable" : "") + ")");
            }
            return;
        }
        if (!pending_.empty()) {
            injectDue();
            // The step ends on the frame of its last event, and that time becomes the base for the
            // next step's at.
            if (pending_.empty()) {
                prevEnd_ = now;
                continue;
            }
            ++frame_;
            return;
        }
        if (next_ >= script_.steps.size()) return;
        const ScriptStep& s = script_.steps[next_];
        // at is a delay after the end of the previous step, not a time from the start of the
        // script: after an end at 1.0, an at of 0.5 is due at 1.5, or up to half a frame earlier.
        if (now + slack < prevEnd_ + s.at) return;
        ++next_;
        start(s, now);
        // Without a failure the loop goes round again, so the events at offset 0 are sent in this
        // same frame.
        if (failed_) return;
    }
}

// ---------------------------------------------------------------- recorder

void InputRecorder::afterFrame(double frameStart) {
    // Must run while Input still reports this frame's keys and touches. A key press is a step that
    // starts and ends at the same time.
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k)))
            steps_.push_back({frameStart, frameStart, {}, static_cast<Key>(k), true});
    for (const Touch& t : Input::touches()) {
        // The runner replays with finger 0 only, so other fingers are not recorded.
        if (t.fingerId != 0) continue;
        // Doubles keep the float position exactly, so a replay feeds Input the very same numbers.
        const glm::dvec2 p(static_cast<double>(t.position.x), flipY(static_cast<double>(t.position.y)));
        switch (t.phase) {
            case TouchPhase::Began:
                down_ = true;
                downAt_ = frameStart;
                path_ = {p};
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // Stationary frames add a point too, so there is one point per frame and the
                // number of points also records the timing.
                if (down_) path_.push_back(p);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // A touch that was already down when recording began has no start, so its end is
                // dropped.
                if (!down_) break;
                path_.push_back(p);
                steps_.push_back({downAt_, frameStart, path_, Key::Escape, false});
                down_ = false;
                path_.clear();
                break;
        }
    }
}

std::string InputRecorder::json(const std::string& scene, double seconds, double fixedDt) const {
    // Touches are stored when they end, so a key pressed during a drag is stored before it;
    // sorting by start puts the drag first again.
    std::vector<Rec> ordered = steps_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Rec& a, const Rec& b) { return a.start < b.start; });
    nlohmann::ordered_json j;
    j["scene"] = scene;
    j["size"] = nlohmann::ordered_json::array({Screen::width, Screen::height});
    j["fixedDt"] = fixedDt;
    j["seconds"] = seconds;
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    double prevEnd = 0.0;
    for (const Rec& r : ordered) {
        nlohmann::ordered_json s;
        // The delay since the previous step's end: an end at 1.0 and a start at 1.5 give 0.5.
        // Overlapping steps clamp to 0, so a key pressed at 1.5 during a drag from 1.0 to 2.0 is
        // replayed right after the drag.
        s["at"] = std::max(0.0, r.start - prevEnd);
        auto pt = [](glm::dvec2 p) { return nlohmann::ordered_json::array({p.x, p.y}); };
        if (r.isKey) {
            s["key"] = keyName(r.key);
        } else if (r.points.size() == 2 && r.points[0] == r.points[1]) {
            // Two equal points are a press and a release on successive frames, exactly what the
            // runner sends for a tap. A longer press stays a drag on one spot, which keeps its
            // length.
            s["tap"] = pt(r.points[0]);
        } else {
            nlohmann::ordered_json d = nlohmann::ordered_json::array();
            for (const glm::dvec2& p : r.points) d.push_back(pt(p));
            s["drag"] = std::move(d);
            // Divided by the frame time on replay, this gives one frame less than the number of
            // points: 13 points span 12 frames, so along() hits each recorded point in turn.
            s["duration"] = r.end - r.start;
        }
        // The max keeps a key that fell inside a drag from moving the end time backwards.
        prevEnd = std::max(prevEnd, r.end);
        steps.push_back(std::move(s));
    }
    j["steps"] = std::move(steps);
    return j.dump(2);
}

bool InputRecorder::write(const std::string& path, const std::string& scene, double seconds, double fixedDt,
                          std::string* error) const {
    return writeFileAtomic(path, json(scene, seconds, fixedDt) + "\n", error);
}

}  // namespace cs::automation
