#include "pricingengines/capfloor/blackcapfloorengine.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "pricingengines/blackformula.hpp"

namespace kestrone {

namespace {

// The surface's displacement when none is given; the checks of construction
// and of every valuation.
double checked_displacement(const OptionletVolatilityStructure& surface, std::optional<double> displacement) {
    KS_REQUIRE(surface.volatility_type() == VolatilityType::ShiftedLognormal,
               "BlackCapFloorEngine needs a shifted-lognormal optionlet surface");
    const double own = surface.displacement();
    if (!displacement) return own;
    KS_REQUIRE(*displacement == own, "displacement ({}) differs from the surface's ({})", *displacement, own);
    return *displacement;
}

struct BlackModel {
    static constexpr bool values_missing_forward_at_zero = true;

    double displacement;

    void check_surface(const OptionletVolatilityStructure& surface) const {
        KS_REQUIRE(surface.volatility_type() == VolatilityType::ShiftedLognormal,
                   "BlackCapFloorEngine needs a shifted-lognormal optionlet surface");
        // A displacement taken from a surface that holds a NaN (or a negative
        // one) can never price: refuse it as the Black formula would, before
        // the comparison with the surface's, which a NaN never passes.
        KS_REQUIRE(std::isfinite(displacement) && displacement >= 0.0, "displacement ({}) must be non-negative",
                   displacement);
        checked_displacement(surface, displacement);
    }
    static void check_inputs(double, double) noexcept {}
    static void check_fixing_time(double) noexcept {}
    static void check_optionlet(double, double) noexcept {}
    static void check_total(double, double) noexcept {}

    OptionletValue optionlet(OptionType type, double strike, bool is_cap, Date fixing, double forward, double accrual,
                             double sqrt_t, const OptionletVolatilityStructure& surface) const {
        // The instrument sets a strike for every coupon of the parts its kind
        // has; a block without one was not filled by it.
        if (is_null(strike)) [[unlikely]] {
            if (is_cap) KS_STOP("cap rate set for cap/collar");
            KS_STOP("floor rate set for floor/collar");
        }
        double std_dev = 0.0;
        double vega = 0.0;
        if (sqrt_t > 0.0) {
            // The variance is the volatility squared: a negative volatility
            // would price as its absolute value.
            const double sigma = surface.volatility_date(fixing, strike);
            KS_REQUIRE(std::isfinite(sigma) && sigma >= 0.0, "lognormal volatility must be finite and non-negative");
            std_dev = std::sqrt(sigma * sigma * surface.time_from_reference(fixing));
            vega = black_formula_std_dev_derivative(strike, forward, std_dev, accrual, displacement) * sqrt_t;
        }
        return {black_formula(type, strike, forward, std_dev, accrual, displacement), vega};
    }
};

}  // namespace

BlackCapFloorEngine::BlackCapFloorEngine(Handle<YieldTermStructure> discount,
                                         Handle<OptionletVolatilityStructure> volatility,
                                         std::optional<double> displacement)
    : OptionletCapFloorEngine(std::move(discount), std::move(volatility)),
      displacement_(checked_displacement(*volatility_.current_link(), displacement)) {
    register_with_market();
}

std::shared_ptr<BlackCapFloorEngine> BlackCapFloorEngine::with_flat_vol(Handle<YieldTermStructure> discount,
                                                                        QuoteHandle volatility, DayCounter day_counter,
                                                                        double displacement,
                                                                        std::shared_ptr<Settings> settings) {
    return std::make_shared<BlackCapFloorEngine>(
        std::move(discount),
        flat_volatility(std::move(volatility), std::move(day_counter), VolatilityType::ShiftedLognormal,
                        displacement, std::move(settings)));
}

void BlackCapFloorEngine::calculate() { value_optionlets(BlackModel{displacement_}); }

}  // namespace kestrone
