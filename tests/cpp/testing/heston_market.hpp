#pragma once
// A flat Heston market for the Heston model, helper and engine tests and
// benchmarks: a spot quote the test can move, behind one handle, flat continuously compounded
// risk-free and dividend curves under Actual/365 (Fixed), each on its own
// relinkable handle, and a Heston process over them.

#include <memory>

#include "handle.hpp"
#include "processes/hestonprocess.hpp"
#include "quote.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "testing/equity_market.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

// In the order of the model's flat vector.
struct HestonValues {
    double theta, kappa, sigma, rho, v0;
};

// Set A of the engine tests: a one-year market with spot 100, risk-free 3 %
// and dividend 1 %.
inline constexpr HestonValues heston_set_a{0.04, 1.5, 0.5, -0.7, 0.04};

struct HestonMarket {
    std::shared_ptr<SimpleQuote> spot;
    QuoteHandle spot_handle;
    Handle<YieldTermStructure> risk_free;
    Handle<YieldTermStructure> dividend;

    std::shared_ptr<HestonProcess> process(
        const HestonValues& p,
        HestonDiscretization discretization = HestonDiscretization::QuadraticExponentialMartingale) const {
        return HestonProcess::with_discretization(risk_free, dividend, spot_handle, p.v0, p.kappa, p.theta,
                                                  p.sigma, p.rho, discretization);
    }
};

inline std::shared_ptr<Settings> settings_on(Date evaluation_date) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(evaluation_date);
    return settings;
}

inline HestonMarket flat_heston_market(Date reference, double spot, double risk_free_rate, double dividend_yield) {
    const DayCounter act365 = DayCounter::actual365_fixed();
    auto quote = std::make_shared<SimpleQuote>(spot);
    return {quote, QuoteHandle(quote), flat_curve(reference, risk_free_rate, act365),
            flat_curve(reference, dividend_yield, act365)};
}

}  // namespace kestrone::testing
