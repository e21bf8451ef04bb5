// Driving the real UI from outside: a dump of what is on screen (widgets, touchable world objects,
// the camera) and timed input scripts that press the same buttons a finger would, through the same
// pointer abstraction. Recording turns a run's touches back into a script, so a replay on the
// fixed clock reproduces the run exactly.
//
// Script and dump coordinates are screen pixels with the origin at the top-left and y down (as a
// screenshot or xdotool sees them); Input itself is y up, so the conversion happens here only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Input.h"

namespace cs {

class GameObject;

namespace automation {

// Object names from the scene root joined by '/'. Siblings that share a name are told apart by
// order: the first keeps the plain name, the second is "Name#1", the third "Name#2", so a path is
// the same in every run and at every resolution.
std::string pathOf(const GameObject* go);
// The active object a path names, or null with *error naming the path and what does exist under
// the deepest part of it that was found.
GameObject* findByPath(const std::string& path, std::string* error);

// The objects a player touches in the 3D scene, by tag.
const std::vector<std::string>& worldTags();
// The modes add the tags of their touchable objects (the mode registry does it for them); fields,
// when given, returns a JSON object whose members join each such object's entry in the dump (a
// mode's own state: a car's size and state).
void addWorldTag(const std::string& tag, std::function<std::string(const GameObject*)> fields = {});

// The dump as JSON text: {"t", "scene", "size", "elements", "world", "camera"}.
std::string dumpJson(double t);
bool writeDump(const std::string& path, double t, std::string* error);
// "dir/ui.json" at t = 1.5 -> "dir/ui-1.5.json".
std::string periodicDumpPath(const std::string& base, double t);

// Where a tap on the object lands (y-down pixels), or nullopt when it is neither a widget with a
// rectangle nor on screen through the main camera.
std::optional<glm::dvec2> tapPointOf(GameObject* go);
// A widget that is active, interactable and not covered, so a tap at its centre reaches it; any
// active object for world paths.
bool isReady(GameObject* go);

struct ScriptStep {
    enum class Kind { TapPath, TapPoint, Drag, Key, WaitFor };
    Kind kind = Kind::TapPoint;
    double at = 0.0;  // seconds after the previous step ended
    std::string path;
    std::vector<glm::dvec2> points;  // y-down pixels; one for a tap, two or more for a drag
    double duration = 0.0;           // drag
    double timeout = 10.0;           // waitFor
    // waitFor: while waiting, tap this element whenever it is ready, as a player closes an ad card
    // that comes up over the screen at a moment no script can know.
    std::string dismiss;
    Key key = Key::Escape;
};

struct Script {
    std::string scene;      // empty: the normal first scene
    double seconds = -1.0;  // run length the script asks for; < 0: not given
    std::vector<ScriptStep> steps;
};

// Parses and checks the whole script; on failure *error names the step (1-based) and the field.
std::optional<Script> parseScript(const std::string& jsonText, std::string* error);
std::optional<Script> loadScript(const std::string& path, std::string* error);

const char* keyName(Key k);
std::optional<Key> keyFromName(const std::string& name);

// Plays a script on the game clock. Call beforeFrame with the clock at the start of every frame,
// before Engine::frame: the events it injects are this frame's input. A step's `at` counts from the
// end of the step before it (a tap ends with its release, a drag at its last point, a waitFor
// when the element is ready), so a step with at 0 may start in the frame the last one ended.
class ScriptRunner {
  public:
    explicit ScriptRunner(Script script);
    void beforeFrame(double now, double frameDt);
    bool finished() const { return next_ >= script_.steps.size() && pending_.empty() && !waiting_; }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    // Clock time at which the last step ended (valid once finished).
    double endedAt() const { return prevEnd_; }
    const Script& script() const { return script_; }

  private:
    struct RawEvent {
        int frameOffset;
        enum { Down, Move, Up, KeyPress } kind;
        glm::dvec2 pos;
        Key key;
    };
    void start(const ScriptStep& s, double now);
    void fail(const std::string& why);
    // Injects the pending events due in this frame.
    void injectDue();

    Script script_;
    size_t next_ = 0;
    double prevEnd_ = 0.0;
    bool waiting_ = false;
    double waitStarted_ = 0.0;
    std::vector<RawEvent> pending_;
    int frame_ = 0;  // frames since the current step started
    double fixedFrame_ = 1.0 / 60.0;
    bool failed_ = false;
    std::string failure_;
};

// Watches what every frame's input step produced (the first finger and key presses) and writes it
// as a script. Call afterFrame with the clock at the start of the frame just run.
class InputRecorder {
  public:
    void afterFrame(double frameStart);
    // {"scene", "size", "fixedDt", "seconds", "steps"}; `seconds` is the run's length, so a replay
    // ends on the same frame as the recorded run.
    std::string json(const std::string& scene, double seconds, double fixedDt) const;
    bool write(const std::string& path, const std::string& scene, double seconds, double fixedDt,
               std::string* error) const;
    size_t stepCount() const { return steps_.size(); }

  private:
    struct Rec {
        double start;
        double end;
        std::vector<glm::dvec2> points;  // empty for keys
        Key key;
        bool isKey;
    };
    std::vector<Rec> steps_;
    bool down_ = false;
    double downAt_ = 0.0;
    std::vector<glm::dvec2> path_;
};

}  // namespace automation
}  // namespace cs
