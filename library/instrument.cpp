#include "instrument.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace detail {

void fail_npv_not_provided() { KS_FAIL("NPV not provided"); }

void fail_error_estimate_not_provided() { KS_FAIL("error estimate not provided"); }

void fail_valuation_date_not_provided() { KS_FAIL("valuation date not provided"); }

void fail_additional_result_not_provided(const std::string& name) { KS_FAIL("{} not provided", name); }

void fail_additional_result_wrong_type(const std::string& name) {
    KS_FAIL("{} does not hold the requested type", name);
}

}  // namespace detail

void InstrumentObserver::update() {
    if (instrument_ == nullptr) return;
    // An observer of the instrument may drop the last reference to it while
    // it is being told; the instrument stays until its update has returned.
    const std::shared_ptr<const Instrument> keep = instrument_->weak_from_this().lock();
    instrument_->update();
}

// Always forwards, never deferred.
Instrument::Instrument() : LazyObject(true, false), observer_(std::make_shared<InstrumentObserver>(*this)) {}

Instrument::~Instrument() { observer_->instrument_ = nullptr; }

void Instrument::attach(std::shared_ptr<PricingEngine> engine) {
    // Unregistered first, so that attaching the same engine again leaves one
    // registration.
    if (engine_) engine_->observable().unregister_observer(*observer_);
    if (engine) engine->observable().register_observer(observer_);
    engine_ = std::move(engine);
}

void Instrument::set_pricing_engine(std::shared_ptr<PricingEngine> engine) {
    attach(std::move(engine));
    // The update notifies the observers, and one of them may drop the last
    // reference to the instrument; it stays until the update has returned.
    const std::shared_ptr<const Instrument> keep = weak_from_this().lock();
    update();
}

void Instrument::set_pricing_engine_quietly(std::shared_ptr<PricingEngine> engine) {
    KS_STOP_UNLESS(engine != nullptr, "set_pricing_engine_quietly needs an engine");
    attach(std::move(engine));
    forget_results_quietly();
}

void Instrument::setup_arguments(PricingEngineArguments&) const { KS_FAIL("wrong argument type"); }

void Instrument::fetch_results(const PricingEngineResults& results) const {
    const InstrumentResults* base = results.base();
    KS_REQUIRE(base != nullptr, "no results returned from pricing engine");
    results_.npv = optional_from_null(base->npv);
    results_.error_estimate = optional_from_null(base->error_estimate);
    results_.valuation_date =
        base->valuation_date.is_null() ? std::nullopt : std::optional<Date>(base->valuation_date);
    results_.additional_results = base->additional_results;
}

void Instrument::setup_expired() const {
    results_.npv = 0.0;
    results_.error_estimate = 0.0;
    results_.valuation_date.reset();
    results_.additional_results.clear();
}

void Instrument::perform_calculations() const {
    // Held by copy: the run keeps its engine even if the instrument is given
    // another one meanwhile.
    const std::shared_ptr<PricingEngine> engine = engine_;
    KS_REQUIRE(engine != nullptr, "null pricing engine");
    const PricingEngine::Hold hold(*engine);
    engine->reset();
    PricingEngineArguments& arguments = engine->arguments();
    setup_arguments(arguments);
    arguments.validate();
    engine->calculate();
    fetch_results(engine->results());
}

bool Instrument::results_without_calculation() const {
    if (!is_expired()) return false;
    setup_expired();
    return true;
}

}  // namespace kestrone
