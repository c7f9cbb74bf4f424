/*
 * Builds an engine's forwarding observer and the guard that gives one valuation exclusive use of
 * the engine.
 */
#include "pricingengine.hpp"

namespace kestrone {

// The forwarding observer is built from observable_, which is declared first and so already
// exists.
PricingEngine::PricingEngine()
    : observable_(std::make_shared<Observable>()), observer_(CallbackObserver::forwarding(observable_)) {}

PricingEngine::Hold::Hold(PricingEngine& engine) : engine_(engine) {
    KS_STOP_UNLESS(!engine.held_, "pricing engine already in use: a nested valuation reached it");
    engine.held_ = true;
}

}  // namespace kestrone
