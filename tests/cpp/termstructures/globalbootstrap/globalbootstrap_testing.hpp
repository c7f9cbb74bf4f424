#pragma once
// What the global-bootstrap tests share: strips of real deposit, FRA and
// swap helpers on one `Settings` (evaluation date Mon 15 Jan 2024, Euribor
// spot Wed 17 Jan), built afresh for every curve so that two curves never
// share a helper, and a penalty function that records what the fit shows
// it.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"

namespace kestrone::testing {

struct MoneyMarket {
    std::shared_ptr<Settings> settings = settings_on(jan15);
    std::shared_ptr<IborIndex> one_month = same_day_index(Period(1, TimeUnit::Months), settings);
    std::shared_ptr<IborIndex> three_months = same_day_index(Period(3, TimeUnit::Months), settings);
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months({}, settings);
};

// Same-day deposits of 1M and 3M, the 6M Euribor deposit from spot, then
// par FRAs on 6M Euribor chained from 6x12 to 30x36: eight helpers with
// increasing pillars and latest-relevant dates.
struct MoneyMarketStrip {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;

    static constexpr double rates[] = {0.030, 0.032, 0.034, 0.036, 0.037, 0.039, 0.040, 0.041};

    explicit MoneyMarketStrip(const MoneyMarket& market) {
        for (double rate : rates) quotes.push_back(std::make_shared<SimpleQuote>(rate));
        helpers.push_back(DepositRateHelper::make(QuoteHandle(quotes[0]), *market.one_month));
        helpers.push_back(DepositRateHelper::make(QuoteHandle(quotes[1]), *market.three_months));
        helpers.push_back(DepositRateHelper::make(QuoteHandle(quotes[2]), *market.euribor6m));
        for (std::uint32_t k = 0; k < 5; ++k)
            helpers.push_back(
                FraRateHelper::from_months(QuoteHandle(quotes[3 + k]), 6 * (k + 1), *market.euribor6m, false));
    }
};

// Euribor deposits of 1M, 3M and 6M from spot, then annual 30/360 swaps
// against 6M Euribor of 1, 2, 3, 5, 7 and 10 years, discounted on the curve
// they fit.
struct DepositSwapStrip {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;

    explicit DepositSwapStrip(const MoneyMarket& market) {
        const auto quote = [this](double rate) {
            quotes.push_back(std::make_shared<SimpleQuote>(rate));
            return QuoteHandle(quotes.back());
        };
        int k = 0;
        for (const int months : {1, 3, 6})
            helpers.push_back(DepositRateHelper::make(
                quote(0.030 + 0.001 * k++), *Euribor::make(Period(months, TimeUnit::Months), {}, market.settings)));
        for (const int years : {1, 2, 3, 5, 7, 10})
            helpers.push_back(SwapRateHelper::make(quote(0.033 + 0.0007 * years), Period(years, TimeUnit::Years),
                                                   calendars::target(), Frequency::Annual,
                                                   BusinessDayConvention::ModifiedFollowing,
                                                   DayCounter::thirty360(Thirty360Convention::BondBasis),
                                                   *market.euribor6m));
    }
};

// A penalty function that keeps the node lists of its first call and
// counts its calls; `residuals` answers (none by default).
struct PenaltyRecorder {
    int calls = 0;
    std::vector<double> first_times;
    std::vector<double> first_data;
    std::function<std::vector<double>(std::span<const double>, std::span<const double>)> residuals;

    GlobalBootstrap::AdditionalPenalties function() {
        return [this](std::span<const double> times, std::span<const double> data) {
            if (calls++ == 0) {
                first_times.assign(times.begin(), times.end());
                first_data.assign(data.begin(), data.end());
            }
            return residuals ? residuals(times, data) : std::vector<double>{};
        };
    }
    void restart() {
        calls = 0;
        first_times.clear();
        first_data.clear();
    }
};

}  // namespace kestrone::testing
