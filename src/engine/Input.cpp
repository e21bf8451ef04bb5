/*
 * Turns raw pointer and key events into a per-frame snapshot that the queries read. The feeding
 * calls only write to a queue and a key buffer in one shared static state. beginFrame swaps in the
 * keys, applies the queue to the live fingers and rebuilds the touch list from them. Between two
 * calls of beginFrame the snapshot changes only through markOverUI, consumeKey and reset.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

namespace cs {
namespace {
struct Event {
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;
    glm::vec2 pos;
};
struct Finger {
    glm::vec2 pos{0};
    glm::vec2 prev{0};
    bool beganThisFrame = false;
    bool ended = false;
    bool canceled = false;
    bool overUI = false;
    // Rises with each press, so the touch list follows press order rather than finger id.
    int order = 0;
};
struct InputState {
    std::deque<Event> queue;
    std::map<int, Finger> fingers;
    std::vector<Touch> touches;
    std::array<bool, static_cast<size_t>(Key::Count)> keys{};
    // Presses since the last beginFrame; several presses of one key merge into one.
    std::array<bool, static_cast<size_t>(Key::Count)> keysQueued{};
    int nextOrder = 0;
    glm::vec2 lastPos{0};
};
InputState& st() {
    static InputState s;
    return s;
}
// The earliest press still in the list, since beginFrame sorts by order. When that finger goes,
// the next one takes over the mouse role in the middle of its own press.
const Touch* first() {
    auto& t = st().touches;
    return t.empty() ? nullptr : &t.front();
}
}  // namespace

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// at() throws std::out_of_range for a bad index.
Touch Input::GetTouch(int i) { return st().touches.at(static_cast<size_t>(i)); }
const std::vector<Touch>& Input::touches() { return st().touches; }

bool Input::GetMouseButtonDown(int button) {
    auto* t = first();
    return button == 0 && t && t->phase == TouchPhase::Began;
}
bool Input::GetMouseButton(int button) {
    auto* t = first();
    return button == 0 && t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
}
bool Input::GetMouseButtonUp(int button) {
    auto* t = first();
    return button == 0 && t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}
glm::vec2 Input::mousePosition() {
    auto* t = first();
    return t ? t->position : st().lastPos;
}

bool Input::GetKeyDown(Key k) { return st().keys[static_cast<size_t>(k)]; }
void Input::consumeKey(Key k) { st().keys[static_cast<size_t>(k)] = false; }

void Input::pointerDown(int id, glm::vec2 px) { st().queue.push_back({Event::Down, id, px}); }
void Input::pointerMove(int id, glm::vec2 px) { st().queue.push_back({Event::Move, id, px}); }
void Input::pointerUp(int id, glm::vec2 px) { st().queue.push_back({Event::Up, id, px}); }
void Input::pointerCancel(int id) { st().queue.push_back({Event::Cancel, id, {}}); }
void Input::keyDown(Key k) { st().keysQueued[static_cast<size_t>(k)] = true; }

namespace {
// Applies the queued pointer events to the fingers; the ones that must wait a frame stay queued.
void deliverQueued(InputState& s) {
    std::deque<Event> later;
    // Once one event of a finger has to wait, its later ones wait too, or they would overtake it;
    // other fingers carry on.
    std::map<int, bool> held;
    // Two quick taps queued together (Down, Up, Down, Up with one id) spread over four frames:
    // Began, Ended, Began, Ended. The second Down waits until beginFrame has erased the ended
    // finger.
    while (!s.queue.empty()) {
        Event e = s.queue.front();
        s.queue.pop_front();
        if (held[e.id]) {
            later.push_back(e);
            continue;
        }
        auto it = s.fingers.find(e.id);
        switch (e.kind) {
            case Event::Down:
                if (it != s.fingers.end()) {
                    later.push_back(e);  // still pressed from before: release first
                    held[e.id] = true;
                    break;
                }
                s.fingers[e.id] = Finger{e.pos, e.pos, true, false, false, false, s.nextOrder++};
                break;
            case Event::Move:
                // Several moves in one frame collapse into the last position; a move without a
                // press, such as mouse hover, is dropped.
                if (it != s.fingers.end()) it->second.pos = e.pos;
                break;
            case Event::Up:
                if (it == s.fingers.end()) break;
                if (it->second.beganThisFrame) {
                    later.push_back(e);
                    held[e.id] = true;
                    break;
                }
                it->second.pos = e.pos;
                it->second.ended = true;
                break;
            case Event::Cancel:
                if (it == s.fingers.end()) break;
                if (it->second.beganThisFrame) {
                    later.push_back(e);
                    held[e.id] = true;
                    break;
                }
                it->second.canceled = true;
                break;
        }
    }
    s.queue = std::move(later);
}
}  // namespace

void Input::beginFrame() {
    auto& s = st();
    s.keys = s.keysQueued;
    s.keysQueued.fill(false);
    // Touches that ended last frame are gone now.
    std::erase_if(s.fingers, [](auto& kv) { return kv.second.ended || kv.second.canceled; });
    for (auto& [id, f] : s.fingers) {
        // Taken before the queue is applied, so the delta spans the whole frame: moves from x = 10
        // to 12 and then 15 give 5.
        f.prev = f.pos;
        f.beganThisFrame = false;
    }
    // A press and release in one frame still shows as Began, then Ended next frame: no tap is lost.
    if (!s.queue.empty()) deliverQueued(s);

    std::vector<std::pair<int, Touch>> ordered;
    for (auto& [id, f] : s.fingers) {
        Touch t;
        t.fingerId = id;
        t.position = f.pos;
        t.deltaPosition = f.beganThisFrame ? glm::vec2(0) : f.pos - f.prev;
        t.overUI = f.overUI;
        if (f.beganThisFrame)
            t.phase = TouchPhase::Began;
        else if (f.canceled)
            t.phase = TouchPhase::Canceled;
        else if (f.ended)
            t.phase = TouchPhase::Ended;
        else
            t.phase = f.pos != f.prev ? TouchPhase::Moved : TouchPhase::Stationary;
        ordered.emplace_back(f.order, t);
    }
    std::sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
    s.touches.clear();
    for (auto& [o, t] : ordered) s.touches.push_back(t);
    // With no touches left the old value stays, so mousePosition keeps reporting where the pointer
    // last was.
    if (!s.touches.empty()) s.lastPos = s.touches.front().position;
}

void Input::markOverUI(int fingerId) {
    auto& s = st();
    // The finger carries the mark into the touches of later frames; the loop below corrects this
    // frame's copies, which are already built.
    if (auto it = s.fingers.find(fingerId); it != s.fingers.end()) it->second.overUI = true;
    for (auto& t : s.touches)
        if (t.fingerId == fingerId) t.overUI = true;
}

void Input::reset() {
    auto& s = st();
    s = InputState{};
}

}  // namespace cs
