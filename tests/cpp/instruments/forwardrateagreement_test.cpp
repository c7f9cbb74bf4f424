/*
 * Tests a forward rate agreement on an Ibor index. They cover its settlement amount, taken from a
 * stored fixing or read off the forwarding curve, and whether it discounts on its own curve or on
 * the index's forwarding curve. They also cover its construction checks, its expiry on the value
 * date and its notifications when a curve is relinked. The fixture sets an evaluation date on a
 * private Settings object and links a flat forwarding curve that follows that date, and each test
 * builds FRAs either from the index tenor or with explicit dates. Moving the evaluation date
 * through those settings moves the curve too, which the expiry tests use.
 */
#include "instruments/forwardrateagreement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "currency.hpp"
#include "handle.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

// With two fixing days on the null calendar, a value date of today + 2 fixes today, and today - 1
// is the fixing date for a value date of today + 1.
const Date today(15, 1, 2024);  // Monday
const DayCounter act360 = DayCounter::actual360();

// ((F - K) N t) / (F t + 1), in that order.
double settlement(double f, double k, double n, double t) { return ((f - k) * n * t) / (f * t + 1.0); }

// A 180-day index on the null calendar (every day a business day), so that
// its loans accrue exactly 0.5 on Actual/360; two fixing days. Its
// forwarding curve is flat 3 % continuous and moves with the evaluation date.
class ForwardRateAgreementTest : public ::testing::Test {
  protected:
    // The evaluation date is set before the curve is linked, and zero settlement days put the
    // curve's reference date on that date. The index member was already built from the still-empty
    // handle, and ItsInputsInvalidateIt shows a later relink of that handle reaching the index.
    ForwardRateAgreementTest() {
        settings->set_evaluation_date(today);
        forwarding.link_to(FlatForward::with_settlement_days(0, Calendar(), 0.03, act360, Compounding::Continuous,
                                                             Frequency::Annual, settings));
    }

    // The convention and calendar default to Following on the null calendar; ConstructionChecks
    // passes TARGET with Preceding or Following to make maturities roll.
    std::shared_ptr<IborIndex> index_on(Handle<YieldTermStructure> curve,
                                        BusinessDayConvention convention = BusinessDayConvention::Following,
                                        Calendar calendar = Calendar()) {
        return std::make_shared<IborIndex>("Test", Period(180, TimeUnit::Days), 2, Currency::eur(), calendar,
                                           convention, false, act360, curve, settings);
    }
    // Discount from the current evaluation date on the forwarding curve.
    double forwarding_df(Date d) const {
        // This matches the flat curve's discount only because the curve's reference date is the
        // current evaluation date.
        return std::exp(-0.03 * act360.year_fraction(*settings->evaluation_date(), d));
    }

    // The declaration order matters: settings and forwarding must be initialised before index,
    // whose initialiser uses both.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding;
    std::shared_ptr<IborIndex> index = index_on(forwarding);
};

TEST_F(ForwardRateAgreementTest, SettlementAmountAndValue) {
    // The stored fixing makes the forward exactly 0.03, so amount compares with EXPECT_EQ.
    index->add_fixing(today, 0.03);  // today's fixing, stored: the forward
    const Date value_date = today + 2;
    const auto fra = ForwardRateAgreement::from_index_tenor(index, value_date, Position::Long, 0.025, 1.0e6, {});
    EXPECT_EQ(fra->maturity_date(), value_date + 180);
    EXPECT_TRUE(fra->use_indexed_coupon());
    EXPECT_EQ(fra->forward_rate().rate(), 0.03);
    EXPECT_EQ(fra->forward_rate().compounding(), Compounding::Simple);
    // Worked number: (0.03 - 0.025) x 1e6 x 0.5 = 2500, and 2500 / (0.03 x 0.5 + 1) = 2500 / 1.015
    // = 2463.054...
    EXPECT_EQ(fra->amount(), settlement(0.03, 0.025, 1.0e6, 0.5));
    EXPECT_EQ(fra->amount(), 2463.0541871921173);
    // Discounted to today on the forwarding curve while the FRA has none.
    EXPECT_NEAR(fra->npv(), 2463.0541871921173 * forwarding_df(value_date), 1e-9);

    // A short position negates both the amount and the value exactly.
    const auto short_fra =
        ForwardRateAgreement::from_index_tenor(index, value_date, Position::Short, 0.025, 1.0e6, {});
    EXPECT_EQ(short_fra->amount(), -fra->amount());
    EXPECT_EQ(short_fra->npv(), -fra->npv());

    // On a curve of its own.
    const Handle<YieldTermStructure> own(std::make_shared<FlatForward>(today, 0.05, act360));
    // The own curve is flat at 5 % on Actual/360 from today, so discounting over the two days to
    // the value date gives exp(-0.05 x 2/360).
    const auto discounted =
        ForwardRateAgreement::from_index_tenor(index, value_date, Position::Long, 0.025, 1.0e6, own);
    EXPECT_NEAR(discounted->npv(), 2463.0541871921173 * std::exp(-0.05 * 2.0 / 360.0), 1e-9);
}

// With explicit dates the forward is the simple rate between the curve's discounts at 15 April (t1
// = 91/360) and 15 October (t2 = 274/360), with tau = 183/360. A strike equal to that forward
// settles to zero.
TEST_F(ForwardRateAgreementTest, ForwardOffTheCurveAndAtTheMoneyStrike) {
    const Date value_date(15, 4, 2024), maturity(15, 10, 2024);
    const double t1 = act360.year_fraction(today, value_date), t2 = act360.year_fraction(today, maturity);
    const double tau = act360.year_fraction(value_date, maturity);
    const double forward = (std::exp(-0.03 * t1) / std::exp(-0.03 * t2) - 1.0) / tau;
    const auto fra = std::make_shared<ForwardRateAgreement>(index, value_date, maturity, Position::Long, forward,
                                                            1.0e6, Handle<YieldTermStructure>());
    EXPECT_FALSE(fra->use_indexed_coupon());
    EXPECT_NEAR(fra->forward_rate().rate(), forward, 1e-15);
    EXPECT_NEAR(fra->amount(), 0.0, 1e-9);
    EXPECT_NEAR(fra->npv(), 0.0, 1e-9);
}

// NaN fails the positivity test like zero and negatives do. The fourth case shows the notional is
// checked before the dates. The value date is Friday 19 January.
TEST_F(ForwardRateAgreementTest, ConstructionChecks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Date friday(19, 1, 2024), saturday(20, 1, 2024), sunday(21, 1, 2024);
    struct Case {
        double notional;
        Date maturity;
        const char* message;
    } cases[] = {
        {0.0, friday + 30, "notionalAmount must be positive"},
        {-1.0, friday + 30, "notionalAmount must be positive"},
        {nan, friday + 30, "notionalAmount must be positive"},
        {0.0, friday, "notionalAmount must be positive"},  // the notional first
        {1.0, friday, "valueDate must be earlier than maturityDate"},
        {1.0, friday - 1, "valueDate must be earlier than maturityDate"},
        // Rolled back onto the value date under Preceding.
        {1.0, saturday, "valueDate must be earlier than maturityDate"},
    };
    // Saturday 20 January rolls back to Friday 19 January under Preceding on TARGET, which equals
    // the value date and so is refused.
    const auto preceding = index_on(forwarding, BusinessDayConvention::Preceding, calendars::target());
    for (const auto& c : cases)
        EXPECT_EQ(error_text([&] {
                      ForwardRateAgreement(preceding, friday, c.maturity, Position::Long, 0.03, c.notional, {});
                  }),
                  c.message)
            << c.notional << " " << c.maturity;

    // The maturity is stored adjusted.
    const auto following = index_on(forwarding, BusinessDayConvention::Following, calendars::target());
    // Sunday 21 January rolls forward under Following to Monday 22 January.
    const ForwardRateAgreement fra(following, friday, sunday, Position::Long, 0.03, 1.0, {});
    EXPECT_EQ(fra.maturity_date(), Date(22, 1, 2024));
}

// With the evaluation date on the value date the FRA counts as expired and is worth zero, unless
// reference-date events are included.
TEST_F(ForwardRateAgreementTest, ExpiresOnItsValueDate) {
    const Date value_date(15, 4, 2024);
    const auto fra = std::make_shared<ForwardRateAgreement>(index, value_date, Date(15, 10, 2024), Position::Long,
                                                            0.02, 1.0e6, Handle<YieldTermStructure>());
    settings->set_evaluation_date(value_date);
    EXPECT_EQ(fra->npv(), 0.0);
    settings->set_include_reference_date_events(true);
    // This forces a fresh valuation under the new flag, replacing the zero already computed.
    fra->recalculate();
    EXPECT_GT(fra->npv(), 0.0);
    EXPECT_NEAR(fra->npv(), fra->amount(), 1e-12);  // discounted over no time
}

// The fixing date is today + 5, and the FRA asked before is still forecast from the curve. Once
// the evaluation date passes the value date and 0.04 is stored, both FRAs, including the one
// already priced, report the stored settlement: 0.015 x 1e6 x 0.5 / 1.02 = 7352.94...
TEST_F(ForwardRateAgreementTest, AnExpiredFraSettlesOnTheStoredFixingWhateverWasAskedBefore) {
    const Date fixing_date = today + 5, value_date = today + 7;
    const auto asked_before =
        ForwardRateAgreement::from_index_tenor(index, value_date, Position::Long, 0.025, 1.0e6, {});
    const double forecast = asked_before->amount();
    EXPECT_NE(forecast, 0.0);

    settings->set_evaluation_date(today + 10);
    index->add_fixing(fixing_date, 0.04);
    const auto asked_after =
        ForwardRateAgreement::from_index_tenor(index, value_date, Position::Long, 0.025, 1.0e6, {});
    for (const auto& fra : {asked_before, asked_after}) {
        EXPECT_EQ(fra->npv(), 0.0);
        EXPECT_EQ(fra->amount(), settlement(0.04, 0.025, 1.0e6, 0.5));
        EXPECT_EQ(fra->forward_rate().rate(), 0.04);
    }
}

// No fixing is stored here, so once the evaluation date (today + 10) passes the value date the
// curve cannot discount at the value date. The amount is then refused and forward_rate passes on
// the curve's own error.
TEST_F(ForwardRateAgreementTest, AnExpiredFraWithoutAForwardHasNoAmountWhateverWasAskedBefore) {
    // Read off the forwarding curve, which moves past the value date with the
    // evaluation date.
    const Date value_date = today + 7, maturity = today + 187;
    const auto asked_before = std::make_shared<ForwardRateAgreement>(index, value_date, maturity, Position::Long,
                                                                     0.025, 1.0e6, Handle<YieldTermStructure>());
    EXPECT_NE(asked_before->amount(), 0.0);

    settings->set_evaluation_date(today + 10);
    const auto asked_after = std::make_shared<ForwardRateAgreement>(index, value_date, maturity, Position::Long,
                                                                    0.025, 1.0e6, Handle<YieldTermStructure>());
    const std::string curve_error = error_text([&] { forwarding->discount_date(value_date); });
    for (const auto& fra : {asked_before, asked_after}) {
        EXPECT_EQ(fra->npv(), 0.0);
        EXPECT_EQ(error_text([&] { fra->amount(); }), "amount not provided");
        EXPECT_EQ(error_text([&] { fra->forward_rate(); }), curve_error);
    }
}

// The FRA falls back to the forwarding curve when its own discount handle is empty, and an expired
// weak link counts as empty.
TEST_F(ForwardRateAgreementTest, WhichCurveDiscounts) {
    const Date value_date = today + 2;
    // A weak link whose curve has gone counts as empty: the forwarding curve
    // discounts.
    Handle<YieldTermStructure> gone;
    {
        // The block's end releases the only strong reference, so the weak link is expired by the
        // time the FRA is built.
        const auto curve = std::make_shared<FlatForward>(today, 0.05, act360);
        gone.link_to_weak(curve);
    }
    index->add_fixing(today, 0.03);
    const auto fra = ForwardRateAgreement::from_index_tenor(index, value_date, Position::Long, 0.025, 1.0e6, gone);
    EXPECT_NEAR(fra->npv(), fra->amount() * forwarding_df(value_date), 1e-9);

    // With neither curve there is no value, even with the forward known from
    // the stored fixing.
    const auto bare = index_on(Handle<YieldTermStructure>());
    // The bare index has no forwarding curve and the FRA has no discount curve, so each of the
    // three reads dereferences an empty handle.
    const auto unpriced = ForwardRateAgreement::from_index_tenor(bare, value_date, Position::Long, 0.025, 1.0e6, {});
    EXPECT_EQ(error_text([&] { unpriced->npv(); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { unpriced->amount(); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { unpriced->forward_rate(); }), "empty Handle cannot be dereferenced");
}

TEST_F(ForwardRateAgreementTest, APastFixingDateNeedsAStoredFixing) {
    // Fixed yesterday, value date tomorrow: live, but its fixing is history.
    const auto fra = ForwardRateAgreement::from_index_tenor(index, today + 1, Position::Long, 0.025, 1.0e6, {});
    // The FRA is still live, but its fixing date is in the past. Its value therefore needs the
    // stored fixing, and npv passes on the index's own missing-fixing error unchanged.
    const std::string missing = error_text([&] { index->fixing(today - 1); });
    EXPECT_NE(missing.find("Missing"), std::string::npos);
    EXPECT_EQ(error_text([&] { fra->npv(); }), missing);
    index->add_fixing(today - 1, 0.031);
    EXPECT_EQ(fra->forward_rate().rate(), 0.031);
}

// The value date is 28 days out, so the forward comes from the curve, about 3 % against a strike
// of 2 %, which gives a positive amount. A higher discount rate lowers the value, and a higher
// forwarding rate raises the forward. Each relink sends one notification.
TEST_F(ForwardRateAgreementTest, ItsInputsInvalidateIt) {
    Handle<YieldTermStructure> own(std::make_shared<FlatForward>(today, 0.05, act360));
    const auto fra = std::make_shared<ForwardRateAgreement>(index, today + 30, today + 210, Position::Long, 0.02,
                                                            1.0e6, own);
    const auto watcher = std::make_shared<CountingObserver>();
    fra->observable().register_observer(watcher);
    const double before = fra->npv();
    own.link_to(std::make_shared<FlatForward>(today, 0.06, act360));
    EXPECT_FALSE(fra->is_calculated());
    EXPECT_LT(fra->npv(), before);
    forwarding.link_to(std::make_shared<FlatForward>(today, 0.04, act360));
    EXPECT_FALSE(fra->is_calculated());
    EXPECT_GT(fra->npv(), before);
    EXPECT_EQ(watcher->updates, 2);
}

}  // namespace
