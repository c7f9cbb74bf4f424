// The overnight index future: its price 100 (1 - R - C) with R compounded or
// averaged from stored fixings and the forwarding curve, its convexity
// adjustment, its checks and what makes it price again.
//
// Curves are flat at 3 % continuous on Actual/365 (Fixed): a day of the
// index (Actual/360) from d to e forecasts forward(e - d), and the discount
// ratio over n days is exp(0.03 n / 365).

#include "instruments/overnightindexfuture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "cashflows/overnight_testing.hpp"
#include "handle.hpp"
#include "indexes/ibor/overnight.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "testing/counting_curve.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingCurve;
using kestrone::testing::error_text;
using kestrone::testing::overnight::forward;
using enum RateAveraging;

double ratio(int days) { return std::exp(0.03 * days / 365.0); }
double price(double rate, double adjustment = 0.0) { return ((1.0 - rate) - adjustment) * 100.0; }

class OvernightIndexFutureTest : public ::testing::Test {
  protected:
    std::shared_ptr<OvernightIndexFuture> future(Date value, Date maturity, RateAveraging averaging,
                                                 Handle<Quote> adjustment = Handle<Quote>()) const {
        return std::make_shared<OvernightIndexFuture>(sofr, value, maturity, adjustment, averaging);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<CountingCurve> curve = CountingCurve::flat(Date(1, 3, 2024), 0.03);
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<OvernightIndex> sofr = Sofr::make(forwarding, settings);
};

TEST_F(OvernightIndexFutureTest, BeforeItsPeriodACompoundedFutureReadsTwoDiscountFactors) {
    // The March 2024 quarterly contract: IMM Wed 20 March to Wed 19 June,
    // 91 days. The curve alone: (D(V) / D(T) - 1) / (91 / 360).
    const Date v(20, 3, 2024), t(19, 6, 2024);
    const double rate = (ratio(91) - 1.0) / (91 / 360.0);
    const auto adjustment = std::make_shared<SimpleQuote>(0.0005);
    const auto f = future(v, t, Compound, Handle<Quote>(adjustment));
    // From the value date back, a stored fixing even for the value date
    // itself is never read.
    for (const Date today : {Date(6, 3, 2024), Date(19, 3, 2024), v}) {
        settings->set_evaluation_date(today);
        if (today == v) sofr->add_fixing(v, 0.5);
        curve->lookups = 0;
        EXPECT_NEAR(f->npv(), price(rate, 0.0005), 1e-12) << today;
        EXPECT_EQ(curve->lookups, 2);
    }
    EXPECT_EQ(f->convexity_adjustment(), 0.0005);
    EXPECT_EQ(f->results().error_estimate, std::nullopt);
    EXPECT_EQ(f->results().valuation_date, std::nullopt);
}

// Mon 4 to Mon 18 March 2024 (14 days), fixed at 5 %, 5.1 % and 5.2 % on Mon
// 4 to Wed 6 March, evaluated on Thu 7 March.
TEST_F(OvernightIndexFutureTest, InsideItsPeriodACompoundedFutureCompoundsTheFixedDays) {
    const Date v(4, 3, 2024), t(18, 3, 2024);
    settings->set_evaluation_date(Date(7, 3, 2024));
    const auto f = future(v, t, Compound);
    EXPECT_EQ(error_text([&] { f->npv(); }), "missing rate on 2024-03-04 for index SOFRON Actual/360");

    sofr->add_fixing(Date(4, 3, 2024), 0.05);
    sofr->add_fixing(Date(5, 3, 2024), 0.051);
    sofr->add_fixing(Date(6, 3, 2024), 0.052);
    const double fixed = (1.0 + 0.05 / 360.0) * (1.0 + 0.051 / 360.0) * (1.0 + 0.052 / 360.0);
    // Without today's fixing the curve covers Thu 7 to Mon 18 March, 11 days.
    EXPECT_NEAR(f->npv(), price((fixed * ratio(11) - 1.0) / (14 / 360.0)), 1e-12);
    // With it, today is compounded too and the curve starts on Fri 8 March.
    sofr->add_fixing(Date(7, 3, 2024), 0.053);
    EXPECT_NEAR(f->npv(), price((fixed * (1.0 + 0.053 / 360.0) * ratio(10) - 1.0) / (14 / 360.0)), 1e-12);
}

TEST_F(OvernightIndexFutureTest, OnASaturdayFridaysFixingIsRequired) {
    // Sat 9 March: the first day still open is Mon 11 March, so Fri 8
    // March, three days of accrual, must be stored.
    const Date v(4, 3, 2024), t(18, 3, 2024);
    settings->set_evaluation_date(Date(9, 3, 2024));
    for (const Date d : {Date(4, 3, 2024), Date(5, 3, 2024), Date(6, 3, 2024), Date(7, 3, 2024)})
        sofr->add_fixing(d, 0.05);
    const auto f = future(v, t, Compound);
    EXPECT_EQ(error_text([&] { f->npv(); }), "missing rate on 2024-03-08 for index SOFRON Actual/360");
    sofr->add_fixing(Date(8, 3, 2024), 0.06);
    const double fixed = std::pow(1.0 + 0.05 / 360.0, 4) * (1.0 + 0.06 * 3.0 / 360.0);
    EXPECT_NEAR(f->npv(), price((fixed * ratio(7) - 1.0) / (14 / 360.0)), 1e-12);
}

// Averaged futures on ESTR (TARGET) in January 2024, each day's rate
// weighted by its accrual: Fri 12, Sat 13, Mon 15 ... Fri 19, Sat 20.
// Mon 4 March to a holiday maturity, Sat 16 or Sun 17 March 2024, every
// business day from Mon 4 to Fri 15 March fixed at 5 %. Friday's fixing
// accrues only up to the maturity, not to Monday: 1 day to Saturday, 2 to
// Sunday. The curve, flat at 3 %, has no part in a period fully fixed.
TEST_F(OvernightIndexFutureTest, ACompoundedFutureEndingOnAHolidayAccruesItsLastFixingOnlyUpToMaturity) {
    const Date v(4, 3, 2024);
    for (Date d = v; d <= Date(15, 3, 2024); ++d)
        if (sofr->fixing_calendar().is_business_day(d)) sofr->add_fixing(d, 0.05);
    // Mon 4 to Thu 7 and Mon 11 to Thu 14 one day each, Fri 8 three days.
    const double to_friday = std::pow(1.0 + 0.05 / 360.0, 8) * (1.0 + 0.05 * 3.0 / 360.0);
    struct Case {
        Date maturity, today;
        int friday_days, period_days;
    } cases[] = {
        {Date(16, 3, 2024), Date(15, 3, 2024), 1, 12},
        {Date(17, 3, 2024), Date(15, 3, 2024), 2, 13},
        // On Saturday the first day still open is Monday, past the maturity.
        {Date(17, 3, 2024), Date(16, 3, 2024), 2, 13},
    };
    for (const auto& c : cases) {
        settings->set_evaluation_date(c.today);
        const auto f = future(v, c.maturity, Compound);
        const double fixed = to_friday * (1.0 + 0.05 * c.friday_days / 360.0);
        EXPECT_NEAR(f->npv(), price((fixed - 1.0) / (c.period_days / 360.0)), 1e-12) << c.maturity << " " << c.today;
    }
}

TEST_F(OvernightIndexFutureTest, AnAveragedFutureWeighsEachDayByItsAccrual) {
    using namespace kestrone::testing::overnight;
    const auto estr = Estr::make(Handle<YieldTermStructure>(CountingCurve::flat(fri12, 0.03)), settings);
    const auto averaged = [&](Date v, Date t) {
        return std::make_shared<OvernightIndexFuture>(estr, v, t, Handle<Quote>(), Simple);
    };
    settings->set_evaluation_date(Date(11, 1, 2024));
    struct Case {
        Date value, maturity;
        double rate;
    } cases[] = {
        // A Saturday value date fixes on Friday for the three days to Monday
        // but accrues only the two from Saturday: (2 f3 + f1 + f1) / 4 days.
        {sat13, wed17, (2.0 * forward(3) + 2.0 * forward(1)) / 4.0},
        // A Saturday maturity ends Friday's accrual after one day of its
        // three: (f1 + f1 + f3) / 3 days.
        {wed17, sat20, (2.0 * forward(1) + forward(3)) / 3.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(averaged(c.value, c.maturity)->npv(), price(c.rate), 1e-12);

    // Past days take stored fixings; today takes its own when stored.
    settings->set_evaluation_date(tue16);
    const auto f = averaged(mon15, thu18);
    EXPECT_EQ(error_text([&] { f->npv(); }), "missing rate on 2024-01-15 for index ESTRON Actual/360");
    estr->add_fixing(mon15, 0.05);
    EXPECT_NEAR(f->npv(), price((0.05 + 2.0 * forward(1)) / 3.0), 1e-12);
    estr->add_fixing(tue16, 0.04);
    EXPECT_NEAR(f->npv(), price((0.05 + 0.04 + forward(1)) / 3.0), 1e-12);
}

TEST_F(OvernightIndexFutureTest, TheConvexityAdjustmentMustBeFinite) {
    settings->set_evaluation_date(Date(6, 3, 2024));
    const Date v(20, 3, 2024), t(19, 6, 2024);
    const double rate = (ratio(91) - 1.0) / (91 / 360.0);
    const auto quote = std::make_shared<SimpleQuote>();
    Handle<Quote> adjustment(quote);
    const auto f = future(v, t, Compound, adjustment);
    // A quote without a value fails as the quote does.
    EXPECT_NE(error_text([&] { f->npv(); }), "<no error>");
    quote->set_value(0.001);
    EXPECT_NEAR(f->npv(), price(rate, 0.001), 1e-12);
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        quote->set_value(bad);
        EXPECT_EQ(error_text([&] { f->npv(); }), "convexity adjustment must be finite");
    }
    // An emptied handle counts as no adjustment.
    adjustment.link_to(nullptr);
    EXPECT_NEAR(f->npv(), price(rate), 1e-12);
    EXPECT_EQ(f->convexity_adjustment(), 0.0);
}

TEST_F(OvernightIndexFutureTest, ChecksOnDatesAndPrice) {
    const Date v(20, 3, 2024), t(19, 6, 2024);
    for (const auto& [value, maturity] : {std::pair{v, v}, std::pair{t, v}, std::pair{Date(), t}})
        EXPECT_EQ(error_text([&] { future(value, maturity, Compound); }), "invalid overnight future reference dates");

    // Without an evaluation date the expiry test fails first.
    const auto f = future(v, t, Compound);
    EXPECT_EQ(error_text([&] { f->npv(); }), "no evaluation date set: an event needs a reference date");

    // Expired on its maturity date: worth nothing, priced on no curve.
    settings->set_evaluation_date(t);
    curve->lookups = 0;
    EXPECT_EQ(f->npv(), 0.0);
    EXPECT_EQ(curve->lookups, 0);

    const auto broken = std::make_shared<CountingCurve>(Date(1, 3, 2024), [](double) {
        return std::numeric_limits<double>::quiet_NaN();
    });
    settings->set_evaluation_date(Date(6, 3, 2024));
    forwarding.link_to(broken);
    EXPECT_EQ(error_text([&] { f->npv(); }), "overnight future price must be finite");
    forwarding.link_to(nullptr);
    EXPECT_EQ(error_text([&] { f->npv(); }), "empty Handle cannot be dereferenced");
}

TEST_F(OvernightIndexFutureTest, AnyChangeItReadsPricesItAgain) {
    settings->set_evaluation_date(Date(7, 3, 2024));
    const auto quote = std::make_shared<SimpleQuote>(0.0);
    const auto f = future(Date(4, 3, 2024), Date(18, 3, 2024), Compound, Handle<Quote>(quote));
    // Friday's fixing is read only once the evaluation date has passed it.
    for (const Date d : {Date(4, 3, 2024), Date(5, 3, 2024), Date(6, 3, 2024), Date(8, 3, 2024)})
        sofr->add_fixing(d, 0.05);
    const std::function<void()> changes[] = {
        [&] { sofr->add_fixing(Date(7, 3, 2024), 0.05); },
        [&] { quote->set_value(0.001); },
        [&] { settings->set_evaluation_date(Date(11, 3, 2024)); },
        [&] { forwarding.link_to(CountingCurve::flat(Date(1, 3, 2024), 0.04)); },
    };
    for (const auto& change : changes) {
        const double before = f->npv();
        ASSERT_TRUE(f->is_calculated());
        change();
        EXPECT_FALSE(f->is_calculated());
        EXPECT_NE(f->npv(), before);
    }
}

}  // namespace
