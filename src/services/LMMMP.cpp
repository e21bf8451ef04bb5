/*
 * Connects the attribution manager to the consent and hub events, and keeps one undo closure per
 * subscription so that destruction takes back exactly what was added.
 */
#include "services/LMMMP.h"

#include "services/LMTrackingAutorization.h"

namespace cs {

void LMMMPManager::InitializeCallbacks() {
    auto on = [this](auto& event, auto handler) {
        int id = event.Subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    on(LMMMP::Initialisation, [this] { Log("Initialization started"); });
    on(LMTrackingAutorization::OnInitialized, [this] { Initialize(); });
}

void LMMMPManager::OnDestroy() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
}

}  // namespace cs
