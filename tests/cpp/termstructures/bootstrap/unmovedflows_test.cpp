// A swap or OIS helper that discounts on the curve it fits lets the fit
// reuse what its flows computed from the part of the curve that a trial
// does not move. The oracle is the same fit whose helpers discount through
// an exogenous handle linked to that very curve: the arithmetic is the
// same, but an exogenous curve turns the reuse off.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cashflows/overnightindexedcoupon.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/ibor/euribor.hpp"
#include "termstructures/globalbootstrap/globalbootstrap_testing.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

const DayCounter act365 = DayCounter::actual365_fixed();

enum class Kind { Swaps, Ois };

// Deposits, then 6M Euribor swaps to 30 years (annual 30/360 fixed) or
// ESTR OIS, all on `discount` (the curve itself when empty).
struct Strip {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;

    Strip(const kestrone::testing::MoneyMarket& market, Kind kind, const Handle<YieldTermStructure>& discount) {
        const auto quote = [this](double rate) {
            quotes.push_back(std::make_shared<SimpleQuote>(rate));
            return QuoteHandle(quotes.back());
        };
        int k = 0;
        for (const int months : {1, 3, 6})
            helpers.push_back(DepositRateHelper::make(
                quote(0.030 + 0.001 * k++), *Euribor::make(Period(months, TimeUnit::Months), {}, market.settings)));
        const auto estr = Estr::make({}, market.settings);
        for (const int years : {1, 2, 3, 4, 5, 7, 10, 12, 15, 20, 30}) {
            const double rate = 0.033 + 0.0004 * years - 0.00001 * years * years;
            if (kind == Kind::Ois)
                helpers.push_back(OISRateHelper::make(
                    2, Period(years, TimeUnit::Years), quote(rate), *estr, discount, 0,
                    BusinessDayConvention::Following, Frequency::Annual, Period(0, TimeUnit::Days), {},
                    Pillar::LastRelevantDate, Date(), RateAveraging::Compound, market.settings));
            else
                helpers.push_back(SwapRateHelper::make(quote(rate), Period(years, TimeUnit::Years),
                                                       calendars::target(), Frequency::Annual,
                                                       BusinessDayConvention::ModifiedFollowing,
                                                       DayCounter::thirty360(Thirty360Convention::BondBasis),
                                                       *market.euribor6m, discount));
        }
    }
};

template <class Curve>
void expect_same_nodes_as_without_reuse(Kind kind) {
    const kestrone::testing::MoneyMarket market;
    const Strip reusing(market, kind, {});
    const auto curve = Curve::make(kestrone::testing::jan15, reusing.helpers, act365);
    Handle<YieldTermStructure> own = Handle<YieldTermStructure>::empty();
    const Strip plain(market, kind, own);
    const auto oracle = Curve::make(kestrone::testing::jan15, plain.helpers, act365);
    own.link_to_weak(oracle);

    const auto expect_same = [&](const char* when) {
        curve->discount(1.0);
        oracle->discount(1.0);
        const std::vector<double> a = curve->data(), b = oracle->data();
        ASSERT_EQ(a.size(), b.size()) << when;
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << when << ", node " << i;
    };
    expect_same("cold");
    // A warm re-solve: the nodes before the moved quote are checked, the
    // later ones solved again.
    for (const std::size_t moved : {std::size_t{8}, std::size_t{3}, std::size_t{13}}) {
        reusing.quotes[moved]->set_value(reusing.quotes[moved]->value() + 0.0001);
        plain.quotes[moved]->set_value(plain.quotes[moved]->value() + 0.0001);
        expect_same("after a quote moved");
    }
}

TEST(UnmovedFlows, FitsMatchTheFitThatValuesEveryFlow) {
    for (const Kind kind : {Kind::Swaps, Kind::Ois}) {
        SCOPED_TRACE(kind == Kind::Swaps ? "swaps" : "OIS");
        expect_same_nodes_as_without_reuse<PiecewiseLogLinearDiscount>(kind);
        expect_same_nodes_as_without_reuse<PiecewiseLinearZero>(kind);
        // Discount factors that integrate the forward.
        expect_same_nodes_as_without_reuse<PiecewiseFlatForward>(kind);
        expect_same_nodes_as_without_reuse<PiecewiseLinearForward>(kind);
        expect_same_nodes_as_without_reuse<PiecewiseGlobalLogLinearDiscount>(kind);
    }
}

// An averaged overnight day forecasts over its index's own period: with two
// fixing days, the last day of a year from 17 January 2024 (fixed Thursday
// 16 January 2025) reads the curve on 20 and 21 January, past the coupon's
// last value date (17 January). A deposit from 18 January 2024 maturing on
// Monday 20 January 2025 puts a node between: the OIS node then moves what
// that day reads.
TEST(UnmovedFlows, OvernightDaysThatForecastPastTheirValueDates) {
    const kestrone::testing::MoneyMarket market;
    const auto late_overnight =
        std::make_shared<IborIndex>("Late", Period(1, TimeUnit::Days), 2, Currency::eur(), calendars::target(),
                                    BusinessDayConvention::Following, false, DayCounter::actual360(),
                                    Handle<YieldTermStructure>::empty(), market.settings);
    const IborIndex year_deposit("Year", Period(1, TimeUnit::Years), 3, Currency::eur(), calendars::target(),
                                 BusinessDayConvention::ModifiedFollowing, false, DayCounter::actual360(),
                                 Handle<YieldTermStructure>::empty(), market.settings);
    const auto strip = [&](const Handle<YieldTermStructure>& discount) {
        std::vector<std::shared_ptr<RateHelper>> helpers{
            DepositRateHelper::from_rate(0.030, *market.euribor6m), DepositRateHelper::from_rate(0.031, year_deposit)};
        for (const int years : {1, 2})
            helpers.push_back(OISRateHelper::make(
                2, Period(years, TimeUnit::Years), QuoteHandle(std::make_shared<SimpleQuote>(0.03 + 0.001 * years)),
                *late_overnight, discount, 0, BusinessDayConvention::Following, Frequency::Annual,
                Period(0, TimeUnit::Days), {}, Pillar::LastRelevantDate, Date(), RateAveraging::Simple,
                market.settings));
        return helpers;
    };
    const auto curve = PiecewiseLogLinearDiscount::make(kestrone::testing::jan15, strip({}), act365);
    Handle<YieldTermStructure> own = Handle<YieldTermStructure>::empty();
    const auto oracle = PiecewiseLogLinearDiscount::make(kestrone::testing::jan15, strip(own), act365);
    own.link_to_weak(oracle);
    ASSERT_EQ(curve->dates()[2], Date(20, 1, 2025));
    ASSERT_EQ(curve->dates()[3], Date(21, 1, 2025));
    const std::vector<double> a = curve->data(), b = oracle->data();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "node " << i;
}

// A coupon given another pricer reads where that pricer does: here the
// first coupon of a three-year OIS forecast over its third year's days.
TEST(UnmovedFlows, OvernightCouponGivenAnotherPricer) {
    const kestrone::testing::MoneyMarket market;
    const auto estr = Estr::make({}, market.settings);
    const auto strip = [&](const Handle<YieldTermStructure>& discount) {
        std::vector<std::shared_ptr<RateHelper>> helpers;
        std::shared_ptr<OISRateHelper> last;
        for (const int years : {1, 2, 3}) {
            last = OISRateHelper::make(2, Period(years, TimeUnit::Years),
                                       QuoteHandle(std::make_shared<SimpleQuote>(0.03 + 0.002 * years)), *estr,
                                       discount, 0, BusinessDayConvention::Following, Frequency::Annual,
                                       Period(0, TimeUnit::Days), {}, Pillar::LastRelevantDate, Date(),
                                       RateAveraging::Compound, market.settings);
            helpers.push_back(last);
        }
        const Leg& leg = last->swap()->overnight_leg();
        const auto first = std::dynamic_pointer_cast<OvernightIndexedCoupon>(leg.front());
        const auto third = std::dynamic_pointer_cast<OvernightIndexedCoupon>(leg.back());
        first->set_pricer(std::make_shared<CompoundingOvernightIndexedCouponPricer>(
            first->overnight_index(), third->fixing_schedule(), 1.0, 0.0, false));
        return helpers;
    };
    const auto curve = PiecewiseLogLinearDiscount::make(kestrone::testing::jan15, strip({}), act365);
    Handle<YieldTermStructure> own = Handle<YieldTermStructure>::empty();
    const auto oracle = PiecewiseLogLinearDiscount::make(kestrone::testing::jan15, strip(own), act365);
    own.link_to_weak(oracle);
    const std::vector<double> a = curve->data(), b = oracle->data();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "node " << i;
}

}  // namespace
