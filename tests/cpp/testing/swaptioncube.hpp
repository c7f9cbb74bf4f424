#pragma once
// The market the swaption cube tests build on: evaluation date Monday
// 15 January 2024, a flat 3 % (continuous, Actual/365) forwarding curve with
// Euribor 6M on it, EUR swap indexes in the ISDA-fix convention (2 settlement
// days, TARGET, annual 30/360 fixed leg, ModifiedFollowing), a flat 20 % ATM
// surface fixed at the evaluation date on TARGET, and a grid of option tenors
// 1Y, 2Y by swap tenors 2Y, 5Y, 10Y with strike spreads -1 %, 0, +1 %.

#include <cstddef>
#include <memory>
#include <vector>

#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"

namespace kestrone::testing {

struct SwaptionCubeMarket {
    static constexpr auto modified_following = BusinessDayConvention::ModifiedFollowing;

    SwaptionCubeMarket() { settings->set_evaluation_date(today); }

    std::shared_ptr<SwapIndex> swap_index(Period tenor) const {
        return std::make_shared<SwapIndex>("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(), calendars::target(),
                                           Period(1, TimeUnit::Years), modified_following,
                                           DayCounter::thirty360(Thirty360Convention::BondBasis), euribor, settings);
    }
    std::shared_ptr<SwapIndex> swap_index_discounted_on(Period tenor, Handle<YieldTermStructure> discount) const {
        return SwapIndex::with_exogenous_discount("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(),
                                                  calendars::target(), Period(1, TimeUnit::Years),
                                                  modified_following,
                                                  DayCounter::thirty360(Thirty360Convention::BondBasis), euribor,
                                                  std::move(discount), settings);
    }

    // One new quote per grid node and strike spread, holding
    // `per_spread[k]` at every node for spread k; on the market's grid, row
    // i * 3 + j is option tenor i and swap tenor j.
    struct SpreadQuotes {
        std::vector<std::vector<std::shared_ptr<SimpleQuote>>> quotes;
        SwaptionQuoteRows rows;
    };
    SpreadQuotes spread_quotes(const std::vector<double>& per_spread, std::size_t nodes = 6) const {
        SpreadQuotes made;
        for (std::size_t node = 0; node < nodes; ++node) {
            made.quotes.emplace_back();
            made.rows.emplace_back();
            for (double value : per_spread) {
                made.quotes.back().push_back(std::make_shared<SimpleQuote>(value));
                made.rows.back().emplace_back(made.quotes.back().back());
            }
        }
        return made;
    }

    const Date today{15, 1, 2024};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);

    std::shared_ptr<SimpleQuote> atm_quote = std::make_shared<SimpleQuote>(0.2);
    std::shared_ptr<ConstantSwaptionVolatility> flat_atm = ConstantSwaptionVolatility::with_quote(
        today, calendars::target(), modified_following, QuoteHandle(atm_quote), DayCounter::actual365_fixed());
    Handle<SwaptionVolatilityStructure> atm{flat_atm};

    const std::vector<Period> option_tenors{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)};
    const std::vector<Period> swap_tenors{Period(2, TimeUnit::Years), Period(5, TimeUnit::Years),
                                          Period(10, TimeUnit::Years)};
    const std::vector<double> strike_spreads{-0.01, 0.0, 0.01};
};

}  // namespace kestrone::testing
