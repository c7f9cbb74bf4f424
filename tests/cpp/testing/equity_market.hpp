#pragma once
// A flat Black-Scholes market for the equity tests and benchmarks: a spot
// quote the test can move, flat continuously compounded dividend and
// risk-free curves and a constant Black volatility, each on its own
// relinkable handle.

#include <memory>
#include <optional>

#include "handle.hpp"
#include "processes/blackscholesprocess.hpp"
#include "quote.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

inline Handle<YieldTermStructure> flat_curve(Date reference, double rate, const DayCounter& day_counter) {
    return Handle<YieldTermStructure>(std::make_shared<FlatForward>(reference, rate, day_counter));
}

inline Handle<BlackVolTermStructure> flat_volatility(Date reference, double volatility,
                                                     const DayCounter& day_counter) {
    return Handle<BlackVolTermStructure>(
        std::make_shared<BlackConstantVol>(reference, std::nullopt, volatility, day_counter));
}

struct EquityMarket {
    std::shared_ptr<SimpleQuote> spot;
    Handle<YieldTermStructure> dividend;
    Handle<YieldTermStructure> risk_free;
    Handle<BlackVolTermStructure> volatility;
    std::shared_ptr<BlackScholesProcess> process;
};

// One day counter for all three structures.
inline EquityMarket flat_equity_market(Date reference, double spot, double dividend_yield, double risk_free_rate,
                                       double volatility, const DayCounter& day_counter) {
    EquityMarket m{std::make_shared<SimpleQuote>(spot), flat_curve(reference, dividend_yield, day_counter),
                   flat_curve(reference, risk_free_rate, day_counter),
                   flat_volatility(reference, volatility, day_counter), nullptr};
    m.process = std::make_shared<BlackScholesProcess>(QuoteHandle(m.spot), m.dividend, m.risk_free, m.volatility);
    return m;
}

}  // namespace kestrone::testing
