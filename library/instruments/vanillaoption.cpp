/*
 * Implements the vanilla option's argument and result blocks and its cached greeks. At valuation,
 * `setup_arguments` hands the payoff and exercise to the engine. `fetch_results` then copies the
 * base results and turns each `null_real` greek into an empty optional, while `setup_expired` sets
 * every greek to 0 instead. The greek accessors value the option if needed and read this cache.
 */
#include "instruments/vanillaoption.hpp"

#include <typeindex>
#include <typeinfo>
#include <utility>

#include "errors.hpp"
#include "event.hpp"

namespace kestrone {

void OneAssetOptionArguments::validate() const {
    KS_REQUIRE(payoff != nullptr, "no payoff given");
    KS_REQUIRE(exercise != nullptr, "no exercise given");
}

// Putting every greek back at `null_real` means an engine that fills only some of them leaves the
// rest absent rather than stale from an earlier run.
void OneAssetOptionResults::reset() {
    instrument.reset();
    delta = null_real;
    gamma = null_real;
    theta = null_real;
    vega = null_real;
    rho = null_real;
    dividend_rho = null_real;
}

VanillaOption::VanillaOption(std::shared_ptr<const Payoff> payoff, std::shared_ptr<const Exercise> exercise,
                             std::shared_ptr<Settings> settings)
    : payoff_(std::move(payoff)), exercise_(std::move(exercise)), settings_(std::move(settings)) {
    KS_STOP_UNLESS(payoff_ != nullptr && exercise_ != nullptr && settings_ != nullptr,
                   "a vanilla option needs a payoff, an exercise and settings");
    settings_->evaluation_date_observable().register_observer(observer());
}

// Values the option only when it is not already calculated, so repeated accessors reuse one
// valuation. For example, if an engine set delta 0.5 and left gamma at `null_real`, then `delta()`
// returns 0.5 and `gamma()` throws "gamma not provided".
double VanillaOption::greek(const std::optional<double>& value, const char* name) const {
    if (!is_calculated()) [[unlikely]]
        calculate();
    if (!value) [[unlikely]]
        KS_FAIL("{} not provided", name);
    return *value;
}

double VanillaOption::delta() const { return greek(delta_, "delta"); }
double VanillaOption::gamma() const { return greek(gamma_, "gamma"); }
double VanillaOption::theta() const { return greek(theta_, "theta"); }
double VanillaOption::vega() const { return greek(vega_, "vega"); }
double VanillaOption::rho() const { return greek(rho_, "rho"); }
double VanillaOption::dividend_rho() const { return greek(dividend_rho_, "dividend rho"); }

bool VanillaOption::is_expired() const { return event_has_occurred(exercise_->last_date(), *settings_); }

void VanillaOption::setup_arguments(PricingEngineArguments& arguments) const {
    OneAssetOptionArguments& block = argument_block<OneAssetOptionArguments>(arguments);
    block.payoff = payoff_;
    block.exercise = exercise_;
}

void VanillaOption::fetch_results(const PricingEngineResults& results) const {
    // Tested here rather than through `result_block`, whose message would not
    // say what is missing.
    KS_REQUIRE(results.type_id() == std::type_index(typeid(OneAssetOptionResults)),
               "no greeks returned from pricing engine");
    // The type test above makes this downcast match the block's dynamic type.
    const auto& block = static_cast<const OneAssetOptionResults&>(results);
    Instrument::fetch_results(block);
    delta_ = optional_from_null(block.delta);
    gamma_ = optional_from_null(block.gamma);
    theta_ = optional_from_null(block.theta);
    vega_ = optional_from_null(block.vega);
    rho_ = optional_from_null(block.rho);
    dividend_rho_ = optional_from_null(block.dividend_rho);
}

// Zeros rather than empty optionals, so the accessors of an expired option return 0 instead of
// throwing.
void VanillaOption::setup_expired() const {
    Instrument::setup_expired();
    delta_ = 0.0;
    gamma_ = 0.0;
    theta_ = 0.0;
    vega_ = 0.0;
    rho_ = 0.0;
    dividend_rho_ = 0.0;
}

}  // namespace kestrone
