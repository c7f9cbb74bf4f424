/*
 * Prices caps and floors with the normal model by passing a stateless BachelierModel policy to the
 * shared caplet-by-caplet valuation of OptionletCapFloorEngine. The policy refuses a non-normal
 * surface at every valuation and makes a live coupon without a forward fail instead of being worth
 * zero. It also requires every input, fixing time, optionlet result and total to be finite. The
 * constructor checks the surface before registering with the market, so a construction that throws
 * registers nothing.
 */
#include "pricingengines/capfloor/bacheliercapfloorengine.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "pricingengines/blackformula.hpp"

namespace kestrone {

namespace {

struct BachelierModel {
    // False: value_optionlets calls missing_forward for a live coupon with a null forward instead
    // of skipping it.
    static constexpr bool values_missing_forward_at_zero = false;

    // Checked again at each valuation, since the handle may have been relinked to another surface
    // after construction.
    static void check_surface(const OptionletVolatilityStructure& surface) {
        KS_REQUIRE(surface.volatility_type() == VolatilityType::Normal, "normal surface required");
    }
    // Marked noreturn, so the caller's branch never goes on with a null forward.
    [[noreturn]] static void missing_forward() { KS_FAIL("missing forward for live cap/floor coupon"); }
    static void check_inputs(double accrual, double forward) {
        KS_REQUIRE(std::isfinite(accrual) && std::isfinite(forward), "non-finite cap/floor input");
    }
    // Zero, or a positive normal number: a subnormal root time would make
    // the vega (times sqrt(t)) meaningless.
    static void check_fixing_time(double sqrt_t) {
        // A negative option time yields a NaN root, which isnormal rejects as well; zero is let
        // through, for a fixing on or before the volatility reference date.
        KS_REQUIRE(sqrt_t == 0.0 || (std::isnormal(sqrt_t) && sqrt_t > 0.0), "invalid cap/floor fixing time");
    }
    static void check_optionlet(double value, double vega) {
        KS_REQUIRE(std::isfinite(value) && std::isfinite(vega), "non-finite cap/floor optionlet result");
    }
    static void check_total(double npv, double vega) {
        KS_REQUIRE(std::isfinite(npv) && std::isfinite(vega), "non-finite cap/floor result");
    }

    // Returns the price and the derivative with respect to the volatility: the formula's
    // derivative with respect to the standard deviation, times sqrt_t, since std_dev = sigma *
    // sqrt_t.
    static OptionletValue optionlet(OptionType type, double strike, bool is_cap, Date fixing, double forward,
                                    double accrual, double sqrt_t, const OptionletVolatilityStructure& surface) {
        // A null strike means the block lacks the rate for this leg; the message names the leg.
        if (is_null(strike)) {
            if (is_cap) KS_FAIL("cap rate missing");
            KS_FAIL("floor rate missing");
        }
        KS_REQUIRE(std::isfinite(strike), "non-finite cap/floor strike");
        double std_dev = 0.0;
        double vega = 0.0;
        // With sqrt_t zero the surface is never queried: std_dev stays 0, the formula gives the
        // intrinsic value and vega stays 0.
        if (sqrt_t > 0.0) {
            const double sigma = surface.volatility_date(fixing, strike);
            KS_REQUIRE(std::isfinite(sigma) && sigma >= 0.0, "normal volatility must be finite and non-negative");
            // For example sigma = 0.01 and t = 4, so sqrt_t = 2, give std_dev = 0.02. The product
            // of two finite numbers can still overflow, hence the check after it.
            std_dev = sigma * sqrt_t;
            KS_REQUIRE(std::isfinite(std_dev), "non-finite normal volatility");
            vega = bachelier_black_formula_std_dev_derivative(strike, forward, std_dev, accrual) * sqrt_t;
        }
        return {bachelier_black_formula(type, strike, forward, std_dev, accrual), vega};
    }
};

// The constructor's check, with a message naming the engine, unlike the policy's per-valuation
// check.
void check_normal(const OptionletVolatilityStructure& surface) {
    KS_REQUIRE(surface.volatility_type() == VolatilityType::Normal,
               "BachelierCapFloorEngine needs a normal optionlet surface");
}

}  // namespace

BachelierCapFloorEngine::BachelierCapFloorEngine(Handle<YieldTermStructure> discount,
                                                 Handle<OptionletVolatilityStructure> volatility)
    : OptionletCapFloorEngine(std::move(discount), std::move(volatility)) {
    // Dereferencing an empty handle throws here, before any registration.
    check_normal(*volatility_.current_link());
    register_with_market();
}

std::shared_ptr<BachelierCapFloorEngine> BachelierCapFloorEngine::with_flat_vol(Handle<YieldTermStructure> discount,
                                                                                QuoteHandle volatility,
                                                                                DayCounter day_counter,
                                                                                std::shared_ptr<Settings> settings) {
    // A normal structure has no displacement, so 0 is passed.
    return std::make_shared<BachelierCapFloorEngine>(
        std::move(discount), flat_volatility(std::move(volatility), std::move(day_counter), VolatilityType::Normal,
                                             0.0, std::move(settings)));
}

void BachelierCapFloorEngine::calculate() { value_optionlets(BachelierModel{}); }

}  // namespace kestrone
