#pragma once
// What the Black and Bachelier cap/floor engines share: a discount curve and
// an optionlet volatility structure behind handles, the flat-volatility
// structure of their `with_flat_vol` constructors, and the valuation of a
// cap/floor caplet by caplet. The two differ only in their model, a policy
// of the valuation: the surface it accepts, what it does with a live coupon
// that has no forward, its input checks, and its formulas.
//
// Valuation of coupon i, with payment date P, fixing date F, accrual time
// tau, nominal N, gearing g and forward f (on the index fixing):
//   P on or before the curve's reference date: worth 0, no vega;
//   otherwise A = D(P) N g tau, sqrt(t) the square root of the option time
//   from the volatility reference date to F (0 once F is not after it, so
//   the option is worth its intrinsic value and has no vega), and the
//   caplet and floorlet the model's call and put at their strikes. A cap is
//   worth its caplets, a floor its floorlets, a collar caplets less
//   floorlets; the vegas (d price / d volatility) combine the same way.
// Results: the NPV, and the additional results "vega" (their sum) and
// "optionletsPrice" (one value per coupon, 0 for coupons that take no part).
// The block is validated first; nothing is written unless every coupon is
// valued.

#include <cmath>
#include <memory>
#include <vector>

#include "errors.hpp"
#include "handle.hpp"
#include "instruments/capfloor.hpp"
#include "null.hpp"
#include "option.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class OptionletCapFloorEngine : public CapFloorEngine {
  public:
    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_; }
    const Handle<OptionletVolatilityStructure>& volatility() const noexcept { return volatility_; }

  protected:
    // Registers nothing: a constructor registers once its own checks pass.
    OptionletCapFloorEngine(Handle<YieldTermStructure> discount, Handle<OptionletVolatilityStructure> volatility)
        : discount_(std::move(discount)), volatility_(std::move(volatility)) {}

    // Relinking either handle, or a change of its target, reaches the
    // instruments on the engine.
    void register_with_market();

    // A constant volatility read from the quote, moving with the evaluation
    // date of `settings` (no settlement days, the null calendar, Following).
    static Handle<OptionletVolatilityStructure> flat_volatility(QuoteHandle volatility, DayCounter day_counter,
                                                                VolatilityType type, double displacement,
                                                                std::shared_ptr<Settings> settings);

    // The caplet-by-caplet valuation described at the top, on the block as
    // filled and validated. `Model` supplies:
    //   check_surface(structure)            the engine's type checks;
    //   values_missing_forward_at_zero      a live coupon without forward:
    //                                       worth 0 (true) or a failure;
    //   missing_forward()                   that failure;
    //   check_inputs(A, f)                  after the discount factor;
    //   check_fixing_time(sqrt_t);
    //   optionlet(type, strike, is_cap, F, f, A, sqrt_t, structure)
    //                                       the price and vega of one option;
    //   check_optionlet(value, vega), check_total(npv, vega).
    template <class Model>
    void value_optionlets(const Model& model);

    Handle<YieldTermStructure> discount_;
    Handle<OptionletVolatilityStructure> volatility_;
};

// The price and vega of one caplet or floorlet.
struct OptionletValue {
    double price;
    double vega;
};

namespace detail {

void write_cap_floor_results(InstrumentResults& results, double npv, double vega, std::vector<double> prices);

}  // namespace detail

template <class Model>
void OptionletCapFloorEngine::value_optionlets(const Model& model) {
    // Again, after the instrument's own validation: the loop reads every list
    // by index, also when a caller runs the engine on a block it filled.
    arguments_.validate();
    const std::shared_ptr<YieldTermStructure> discount = discount_.current_link();
    const std::shared_ptr<OptionletVolatilityStructure> volatility = volatility_.current_link();
    model.check_surface(*volatility);
    const Date volatility_reference = volatility->reference_date();
    const Date discount_reference = discount->reference_date();

    const CapFloorArguments& a = arguments_;
    KS_REQUIRE(a.cap_floor_type.has_value(), "cap/floor type not set");
    const CapFloorType type = *a.cap_floor_type;
    const bool has_cap = type != CapFloorType::Floor;
    const bool has_floor = type != CapFloorType::Cap;
    // A collar is short its floorlets.
    const double floor_sign = type == CapFloorType::Collar ? -1.0 : 1.0;

    const std::size_t n = a.end_dates.size();
    std::vector<double> prices(n, 0.0);
    double npv = 0.0;
    double vega = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Date payment = a.end_dates[i];
        if (payment <= discount_reference) continue;
        const double d = discount->discount_date(payment);
        const double forward = a.forwards[i];
        if (is_null(forward)) {
            if constexpr (Model::values_missing_forward_at_zero) {
                continue;
            } else {
                model.missing_forward();
            }
        }
        const double accrual = d * ((a.nominals[i] * a.gearings[i]) * a.accrual_times[i]);
        model.check_inputs(accrual, forward);
        const Date fixing = a.fixing_dates[i];
        const double sqrt_t =
            fixing > volatility_reference ? std::sqrt(volatility->time_from_reference(fixing)) : 0.0;
        model.check_fixing_time(sqrt_t);

        double value = 0.0;
        double optionlet_vega = 0.0;
        if (has_cap) {
            const OptionletValue caplet =
                model.optionlet(OptionType::Call, a.cap_rates[i], true, fixing, forward, accrual, sqrt_t, *volatility);
            value += caplet.price;
            optionlet_vega += caplet.vega;
        }
        if (has_floor) {
            const OptionletValue floorlet = model.optionlet(OptionType::Put, a.floor_rates[i], false, fixing, forward,
                                                            accrual, sqrt_t, *volatility);
            value += floor_sign * floorlet.price;
            optionlet_vega += floor_sign * floorlet.vega;
        }
        model.check_optionlet(value, optionlet_vega);
        prices[i] = value;
        npv += value;
        vega += optionlet_vega;
    }
    model.check_total(npv, vega);
    detail::write_cap_floor_results(results_, npv, vega, std::move(prices));
}

}  // namespace kestrone
