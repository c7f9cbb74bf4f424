#pragma once
// What the rate-helper tests share: a market on one `Settings`, indexes on
// the TARGET calendar, and the short deposits that anchor a test curve.
//
// Dates used throughout (2024): Mon 15 Jan is the evaluation date; Euribor
// spot is Wed 17 Jan; TARGET closes on Good Friday (29 Mar) and Easter
// Monday (1 Apr).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "indexes/iborindex.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace kestrone::testing {

inline const Date jan15(15, 1, 2024);

// The five dates a helper answers, in the order earliest, maturity, latest
// relevant, pillar, latest.
struct Dates {
    Date earliest, maturity, latest_relevant, pillar, latest;
    friend bool operator==(const Dates&, const Dates&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Dates& d) {
        return out << d.earliest << " " << d.maturity << " " << d.latest_relevant << " " << d.pillar << " "
                   << d.latest;
    }
};

inline Dates dates_of(const RateHelper& h) {
    return {h.earliest_date(), h.maturity_date(), h.latest_relevant_date(), h.pillar_date(), h.latest_date()};
}

inline std::shared_ptr<Settings> settings_on(Date today) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    return settings;
}

// A TARGET deposit index without fixing days, so that its value date is the
// evaluation date (when that is a TARGET business day).
inline std::shared_ptr<IborIndex> same_day_index(Period tenor, const std::shared_ptr<Settings>& settings) {
    return std::make_shared<IborIndex>("Depo", tenor, 0, Currency::eur(), calendars::target(),
                                       BusinessDayConvention::ModifiedFollowing, false, DayCounter::actual360(),
                                       Handle<YieldTermStructure>(), settings);
}

// The anchor of a test curve with reference date 15 Jan 2024: same-day
// deposits of 1M (to Thu 15 Feb, 31 days) at 3% and of 3M (to Mon 15 Apr, 91
// days) at 3.2%.
struct ShortEnd {
    std::shared_ptr<IborIndex> one_month;
    std::shared_ptr<IborIndex> three_months;
    std::shared_ptr<SimpleQuote> one_month_quote = std::make_shared<SimpleQuote>(0.03);
    std::shared_ptr<SimpleQuote> three_months_quote = std::make_shared<SimpleQuote>(0.032);
    std::vector<std::shared_ptr<RateHelper>> helpers;

    explicit ShortEnd(const std::shared_ptr<Settings>& settings)
        : one_month(same_day_index(Period(1, TimeUnit::Months), settings)),
          three_months(same_day_index(Period(3, TimeUnit::Months), settings)) {
        helpers.push_back(DepositRateHelper::make(QuoteHandle(one_month_quote), *one_month));
        helpers.push_back(DepositRateHelper::make(QuoteHandle(three_months_quote), *three_months));
    }

    // The anchor and `helper`, on a log-linear discount curve from 15 Jan.
    std::shared_ptr<PiecewiseLogLinearDiscount> curve_with(std::shared_ptr<RateHelper> helper) const {
        std::vector<std::shared_ptr<RateHelper>> all = helpers;
        all.push_back(std::move(helper));
        return PiecewiseLogLinearDiscount::make(jan15, std::move(all), DayCounter::actual365_fixed());
    }
};

// A quote of its own holding `value`, which the test cannot move.
inline QuoteHandle quote_of(double value) { return QuoteHandle(std::make_shared<SimpleQuote>(value)); }

// A flat `rate` from 15 Jan 2024, continuously compounded on Actual/365
// (Fixed), and its discount factor `days` days after 15 Jan.
inline std::shared_ptr<FlatForward> flat_from_jan15(double rate) {
    return std::make_shared<FlatForward>(jan15, rate, DayCounter::actual365_fixed());
}
inline double flat_df(double rate, int days) { return std::exp(-rate * days / 365.0); }

inline const char* const term_structure_not_set = "term structure not set to this instance of bootstrap helper";

// Ownership of a helper kind: `make` builds a helper (on the caller's
// `Settings` and indexes, which outlive it); the helper prices on a curve
// that bootstraps it, and fails again once that curve is dropped; then
// dropping the helper frees it. A strong cycle between helper, private
// index, curve and re-initialisation would keep one of them alive.
template <class Make>
void expect_curve_and_helper_freed(const std::shared_ptr<Settings>& settings, Make make) {
    std::weak_ptr<RateHelper> helper_left;
    std::weak_ptr<YieldTermStructure> curve_left;
    {
        const std::shared_ptr<RateHelper> helper = make();
        EXPECT_EQ(error_text([&] { helper->implied_quote(); }), term_structure_not_set);
        {
            ShortEnd anchor(settings);
            const auto curve = anchor.curve_with(helper);
            curve->discount(0.1);
            EXPECT_LT(std::abs(helper->quote_error()), 1e-8);
            curve_left = curve;
        }
        EXPECT_TRUE(curve_left.expired());
        EXPECT_EQ(error_text([&] { helper->implied_quote(); }), term_structure_not_set);
        helper_left = helper;
    }
    EXPECT_TRUE(helper_left.expired());
    // The settings' observables hold dead entries only.
    settings->set_evaluation_date(*settings->evaluation_date() + 1);
}

}  // namespace kestrone::testing
