// Places the analytics and attribution modules (and the second analytics service's own object) in
// the current scene; they survive every later scene change.
#pragma once

namespace cs {

class GameObject;

// Returns the object holding the analytics modules.
GameObject* createAnalyticsModules();

}  // namespace cs
