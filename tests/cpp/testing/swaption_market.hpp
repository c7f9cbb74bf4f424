#pragma once
// What the swaption tests share: a market of flat curves (discounting at 3 %,
// forwarding Euribor 6M at 3.5 %, continuously compounded on Actual/365), the
// vanilla swaps they are written on, and the two option formulas written out
// from the normal distribution, for reference values computed in the tests.

#include <cmath>
#include <memory>
#include <numbers>

#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "instruments/vanillaswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone::testing {

inline double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
inline double normal_pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi); }

// Undiscounted Black price of a call (w = +1) or put (w = -1) on F at K, both
// displaced by d, with s the standard deviation of the log of F + d.
inline double black_price(double w, double strike, double forward, double std_dev, double d = 0.0) {
    const double f = forward + d;
    const double k = strike + d;
    const double d1 = std::log(f / k) / std_dev + 0.5 * std_dev;
    const double d2 = d1 - std_dev;
    return w * (f * normal_cdf(w * d1) - k * normal_cdf(w * d2));
}

// Undiscounted Bachelier price, s the standard deviation of F.
inline double bachelier_price(double w, double strike, double forward, double std_dev) {
    const double m = w * (forward - strike);
    return std_dev * normal_pdf(m / std_dev) + m * normal_cdf(m / std_dev);
}

struct SwaptionMarket {
    // A Monday; today + 365 (Tue 14 Jan 2025) is a TARGET business day one
    // Actual/365 year away.
    static inline const Date today{15, 1, 2024};

    SwaptionMarket() { settings->set_evaluation_date(today); }

    // A fixed leg paying annually on 30/360 (Bond Basis) against Euribor 6M
    // on Actual/360, both rolled ModifiedFollowing on TARGET, nominal 1.
    std::shared_ptr<FixedVsFloatingSwap> swap(SwapType type, double fixed_rate, Date start, int years,
                                              double spread = 0.0) const {
        const Date end = start + Period(years, TimeUnit::Years);
        return swap_on(type, fixed_rate, schedule(start, end, Frequency::Annual),
                       schedule(start, end, Frequency::Semiannual), spread);
    }
    std::shared_ptr<FixedVsFloatingSwap> swap_on(SwapType type, double fixed_rate, Schedule fixed,
                                                 Schedule floating, double spread = 0.0) const {
        return VanillaSwap(type, 1.0, std::move(fixed), fixed_rate,
                           DayCounter::thirty360(Thirty360Convention::BondBasis), std::move(floating), euribor,
                           spread, DayCounter::actual360(), std::nullopt, settings)
            .into_fixed_vs_floating();
    }
    static Schedule schedule(Date start, Date end, Frequency frequency) {
        return MakeSchedule()
            .from(start)
            .to(end)
            .with_frequency(frequency)
            .with_calendar(calendars::target())
            .with_convention(BusinessDayConvention::ModifiedFollowing)
            .build();
    }
    // The swap's fair rate when discounted on `discount`.
    double fair_rate(Date start, int years) const {
        const auto probe = swap(SwapType::Payer, 0.0, start, years);
        probe->set_pricing_engine(
            std::make_shared<DiscountingSwapEngine>(discount, false, std::nullopt, std::nullopt, settings));
        return probe->fair_rate();
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount{std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    Handle<YieldTermStructure> forwarding{std::make_shared<FlatForward>(today, 0.035, DayCounter::actual365_fixed())};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);
};

}  // namespace kestrone::testing
