// One builder per scene; each creates that scene's objects, UI and templates.
#pragma once

namespace cs {
class Scene;

void buildConsentScene(Scene& scene);
void buildSplashScene(Scene& scene);
void buildMainMenuScene(Scene& scene);

}  // namespace cs
