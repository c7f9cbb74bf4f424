/*
 * Exercises a cap calibration helper over a flat 4% curve and a six-month Euribor index: the order
 * of its constructor checks, the at-the-money strike, which swaplets it holds and which times a
 * lattice must hit, its Black and model prices, and a Hull-White calibration that finds known
 * parameters again. The fixture keeps one Settings object, and its evaluation date anchors every
 * schedule. Each test gets fresh helpers through helper(). By default these carry a 0.2 shifted
 * lognormal quote with no shift, use relative price errors and an annual fixed leg, and leave out
 * the first swaplet.
 */
#include "models/shortrate/calibrationhelpers/caphelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "pricingengines/capfloor/treecapfloorengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);  // a Monday
const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const Period years(int n) { return Period(n, TimeUnit::Years); }

// Caps on Euribor 6M over a flat 4% curve, against an annual 30/360 fixed
// leg.
class CapHelperTest : public ::testing::Test {
  protected:
    // The date goes on the same Settings passed to the index, so every helper's schedule starts
    // from it.
    CapHelperTest() { settings->set_evaluation_date(today); }

    // Each call makes a new helper whose quote is fixed at the given value, so a test that has to
    // move a quote builds its own SimpleQuote instead.
    std::shared_ptr<CapHelper> helper(Period length, double volatility = 0.2, bool include_first = false,
                                      CalibrationErrorType error_type = CalibrationErrorType::RelativePriceError,
                                      VolatilityType type = VolatilityType::ShiftedLognormal, double shift = 0.0,
                                      Frequency frequency = Frequency::Annual) const {
        return std::make_shared<CapHelper>(length, quote_handle_from_value(volatility), euribor, frequency, thirty360,
                                           include_first, curve, error_type, type, shift);
    }

    // Members are initialised in declaration order, and euribor takes both settings and curve, so
    // it must stay declared after them.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.04, act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(curve, settings);
};

TEST_F(CapHelperTest, ConstructorChecksInOrder) {
    struct Case {
        Period length;
        double volatility;
        VolatilityType type;
        double shift;
        Frequency frequency;
        std::string message;
    };
    const auto sln = VolatilityType::ShiftedLognormal;
    const auto normal = VolatilityType::Normal;
    const auto annual = Frequency::Annual;
    // Each row passes the checks before the one it names and often breaks later ones too, which
    // pins their order: length, then a finite shift, then a zero shift for normal quotes, then the
    // volatility, then the frequency. The first row breaks all five and reports only the length.
    const Case cases[] = {
        {years(0), -1.0, normal, nan, Frequency::OtherFrequency, "cap length must be positive"},
        {Period(-3, TimeUnit::Months), 0.2, sln, 0.0, annual, "cap length must be positive"},
        {years(2), -1.0, normal, nan, annual, "cap shift must be finite"},
        {years(2), 0.2, sln, inf, annual, "cap shift must be finite"},
        {years(2), -1.0, normal, 0.01, annual, "normal cap shift must be zero"},
        {years(2), -0.01, sln, 0.0, Frequency::OtherFrequency, "cap volatility must be finite and non-negative"},
        {years(2), nan, sln, 0.0, annual, "cap volatility must be finite and non-negative"},
        {years(2), inf, normal, 0.0, annual, "cap volatility must be finite and non-negative"},
        {years(2), 0.2, sln, 0.0, Frequency::OtherFrequency, "cannot build a Period from an unknown frequency"},
        // Accepted: zero normal volatility without shift, negative zero, a
        // shifted lognormal quote with a shift.
        {years(2), 0.0, normal, 0.0, annual, ""},
        {years(2), -0.0, sln, 0.0, annual, ""},
        {years(2), 0.2, sln, 0.01, annual, ""},
    };
    for (const Case& c : cases) {
        const std::string text = error_text([&] {
            helper(c.length, c.volatility, false, CalibrationErrorType::RelativePriceError, c.type, c.shift,
                   c.frequency);
        });
        // error_text gives "<no error>" when the call returns, so an empty message marks an
        // accepted row.
        EXPECT_EQ(text, c.message.empty() ? "<no error>" : c.message);
    }
    // One month on a six-month index, from one tenor on: the schedule ends
    // before it starts.
    EXPECT_EQ(error_text([&] { helper(Period(1, TimeUnit::Months)); }),
              "effective date (2024-07-15) later than or equal to termination date (2024-02-15)");
    // The empty curve handle is refused while the helper is built, so the curve is read in the
    // constructor and not first at pricing time.
    EXPECT_EQ(error_text([&] {
                  CapHelper(years(2), quote_handle_from_value(0.2), euribor, Frequency::Annual, thirty360, false,
                            Handle<YieldTermStructure>(), CalibrationErrorType::PriceError);
              }),
              "empty Handle cannot be dereferenced");
}

TEST_F(CapHelperTest, TheStrikeIsTheAtTheMoneySwapRate) {
    // The fixed rate at which the annual 30/360 leg is worth the floating
    // leg, both discounted on the curve.
    for (bool include_first : {false, true}) {
        const auto h = helper(years(3), 0.2, include_first);
        const std::shared_ptr<CapFloor> kept = h->cap();
        const CapFloor& cap = *kept;
        double floating = 0.0;
        for (const auto& coupon : cap.leg()) floating += coupon->amount() * curve->discount_date(coupon->date());
        const Date start = cap.leg().front()->accrual_start_date();
        // The fixed leg runs annually from the cap's first accrual start. Its accruals use the
        // unadjusted schedule dates, and its payment dates are rolled by the index calendar and
        // convention. The start is today with include_first and six months later without it, and
        // the strike must match either way.
        const Schedule fixed(start, today + years(3), years(1), euribor->fixing_calendar(),
                             BusinessDayConvention::Unadjusted, BusinessDayConvention::Unadjusted,
                             DateGeneration::Forward, false);
        double annuity = 0.0;
        for (std::size_t i = 1; i < fixed.dates().size(); ++i) {
            const Date pay = euribor->fixing_calendar().adjust(fixed.dates()[i], euribor->business_day_convention());
            annuity += thirty360.year_fraction(fixed.dates()[i - 1], fixed.dates()[i]) * curve->discount_date(pay);
        }
        ASSERT_EQ(cap.cap_rates().size(), cap.leg().size());
        // Only the first strike is checked against the ratio; the bounds below also keep a wrongly
        // scaled rate near the flat 4% curve from passing.
        EXPECT_NEAR(cap.cap_rates()[0], floating / annuity, 1e-14) << include_first;
        EXPECT_GT(cap.cap_rates()[0], 0.035);
        EXPECT_LT(cap.cap_rates()[0], 0.045);
    }
}

TEST_F(CapHelperTest, TheFirstSwapletAndTheMandatoryTimes) {
    // Two years of six-month coupons: from six months on, or from today with
    // one coupon more.
    for (bool include_first : {false, true}) {
        const auto h = helper(years(2), 0.2, include_first);
        const std::shared_ptr<CapFloor> cap = h->cap();
        const CapFloorLeg& leg = cap->leg();
        // Two years of six-month periods make four coupons, and leaving out the first drops the
        // one accruing from today.
        ASSERT_EQ(leg.size(), include_first ? 4u : 3u);
        EXPECT_EQ(leg.front()->accrual_start_date(), include_first ? today : Date(15, 7, 2024));
        // The times come in two halves, accrual starts and then payment dates, each measured from
        // today with the curve's Act/365 day counter; a three-coupon leg gives six times.
        const std::vector<double> times = h->mandatory_times();
        ASSERT_EQ(times.size(), 2 * leg.size());
        for (std::size_t i = 0; i < leg.size(); ++i) {
            EXPECT_EQ(times[i], act365.year_fraction(today, leg[i]->accrual_start_date()));
            EXPECT_EQ(times[leg.size() + i], act365.year_fraction(today, leg[i]->date()));
        }
        // Every call builds the cap afresh.
        EXPECT_NE(h->cap(), cap);
    }
}

TEST_F(CapHelperTest, MarketAndModelSides) {
    const auto h = helper(years(5), 0.2);
    // Without an engine only the model side fails. The Black side needs none, and it checks its
    // volatility argument as the constructor checks the quote.
    EXPECT_EQ(error_text([&] { h->model_value(); }), "no model pricing engine set on the cap helper");
    EXPECT_EQ(error_text([&] { h->black_price(-0.01); }), "cap volatility must be finite and non-negative");
    EXPECT_EQ(h->market_value(), h->black_price(0.2));
    EXPECT_LT(h->black_price(0.1), h->black_price(0.2));

    const auto model = HullWhite::make(curve, 0.1, 0.01);
    h->set_pricing_engine(std::make_shared<TreeCapFloorEngine>(model, 50));
    const double model_value = h->model_value();
    EXPECT_GT(model_value, 0.0);
    // After a market price the cap is back on the model engine.
    h->black_price(0.3);
    EXPECT_EQ(h->cap()->npv(), model_value);

    // A normal quote prices with the Bachelier formula: a volatility of 1%
    // a year is worth about as much as 25% of a 4% rate.
    const auto n = helper(years(5), 0.01, false, CalibrationErrorType::PriceError, VolatilityType::Normal);
    // 0.25 times a forward near 4% is about 0.01, so the two volatilities give prices within 5% of
    // each other.
    EXPECT_NEAR(n->market_value() / h->black_price(0.25), 1.0, 0.05);
}

TEST_F(CapHelperTest, HullWhiteRecoversTheParametersBehindTheQuotes) {
    // Caps quoted at the Black volatilities of their tree prices under
    // a = 0.05, sigma = 0.008; a model started at 0.1 and 0.01 calibrated to
    // them on trees of the same steps finds those parameters again.
    const auto truth = HullWhite::make(curve, 0.05, 0.008);
    const auto truth_engine = std::make_shared<TreeCapFloorEngine>(truth, 60);
    std::vector<std::shared_ptr<CalibrationHelper>> helpers;
    std::vector<std::shared_ptr<CapHelper>> caps;
    for (int length : {1, 2, 3, 5, 7, 10}) {
        auto quote = std::make_shared<SimpleQuote>(0.2);
        auto h = std::make_shared<CapHelper>(years(length), QuoteHandle(quote), euribor, Frequency::Annual, thirty360,
                                             false, curve, CalibrationErrorType::ImpliedVolError);
        h->set_pricing_engine(truth_engine);
        // The quote becomes the Black volatility of the truth tree's price, searched in [0.001,
        // 10]. Setting it notifies the helper, so its market value is priced again from the new
        // volatility.
        quote->set_value(h->implied_volatility(h->model_value(), 0.001, 10.0));
        helpers.push_back(h);
        // caps keeps the concrete type that set_pricing_engine needs, and helpers keeps the base
        // type that calibrate takes.
        caps.push_back(h);
    }
    const auto model = HullWhite::make(curve, 0.1, 0.01);
    const auto engine = std::make_shared<TreeCapFloorEngine>(model, 60);
    // Same 60 steps as the truth engine, so the tree at the true parameters reproduces the quotes
    // and the implied-volatility errors can reach zero.
    for (const auto& h : caps) h->set_pricing_engine(engine);
    model->calibrate(helpers, LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8));
    EXPECT_NEAR(model->a(), 0.05, 1e-8);
    EXPECT_NEAR(model->sigma(), 0.008, 1e-9);
    // problem_values holds the final implied-volatility error of each cap, in the order the
    // helpers were given.
    for (double e : model->problem_values()) EXPECT_LT(std::fabs(e), 1e-7);
}

}  // namespace
