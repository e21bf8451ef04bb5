/*
 * Loads the templates on the first call and hands out the same object afterwards; a failed load is
 * kept as well, so it is not tried again.
 */
#include "frontend/BoardTemplates.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace cs::ui {

const Templates& shippedBoardTemplates() {
    static const Templates t = [] {
        try {
            return loadTemplates(Resources::path("parkingjam/templates.json"));
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Parking-jam templates: ") + e.what());
            return Templates{};
        }
    }();
    return t;
}

}  // namespace cs::ui
