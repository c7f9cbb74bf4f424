#include "termstructures/yields/bondhelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/coupon.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::Quotes;
using testing::CountingObserver;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(15, 1, 2025);  // Wednesday; bonds settle two TARGET days later, on Friday 17 January

// Semiannual dates rolled backward from the maturity, adjusted Following on
// TARGET except the maturity itself, which the payment convention rolls.
Schedule semiannual(Date effective, Date maturity) {
    return Schedule(effective, maturity, Period(6, TimeUnit::Months), calendars::target(),
                    BusinessDayConvention::Following, BusinessDayConvention::Unadjusted, DateGeneration::Backward,
                    false);
}

double t(Date d) { return act365.year_fraction(today, d); }

// The price per 100 of `face` on a flat continuously compounded Actual/365
// curve from `today`, by hand: the flows paid after the settlement date,
// discounted to it, less for a clean price the coupon accrued since its
// period's start (simple Actual/365 interest).
double flat_price(const Bond& bond, double face, double rate, Date settlement, BondPriceType type) {
    double value = 0.0;
    double accrued = 0.0;
    for (const auto& flow : bond.cashflows()) {
        if (flow->date() <= settlement) continue;
        value += flow->amount() * std::exp(-rate * (t(flow->date()) - t(settlement)));
        const Coupon* c = flow->as_coupon();
        if (c != nullptr && c->accrual_start_date() < settlement)
            accrued += c->nominal() * c->rate() * (settlement - c->accrual_start_date()) / 365.0;
    }
    return 100.0 / face * (type == BondPriceType::Dirty ? value : value - accrued);
}

class BondHelperTest : public ::testing::Test {
  protected:
    BondHelperTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<FixedRateBondHelper> helper(QuoteHandle price, Date effective, Date maturity, double coupon,
                                                BondPriceType type, double face = 100.0) {
        return FixedRateBondHelper::make(std::move(price), 2, face, semiannual(effective, maturity), {coupon}, act365,
                                         BusinessDayConvention::Following, 100.0, std::nullopt, std::nullopt,
                                         std::nullopt, Calendar(), BusinessDayConvention::Unadjusted, false, type,
                                         settings);
    }
    // Pays on 16 June and 15 December (rolled to business days) until
    // Saturday 15 June 2030, paid on Monday 17 June 2030.
    std::shared_ptr<FixedRateBondHelper> six_year(BondPriceType type, QuoteHandle price = QuoteHandle()) {
        return helper(std::move(price), Date(15, 6, 2024), Date(15, 6, 2030), 0.03, type);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

TEST_F(BondHelperTest, DatesAreFixedAtTheSettlementOfConstruction) {
    const Date rolled_maturity(17, 6, 2030);
    struct Case {
        Date evaluation;
        Date settlement;
        Date earliest;
        double dirty_at_3_percent;  // by hand, NaN when the flows are gone
    } cases[] = {
        // Settles between coupons: the next payment is the June coupon.
        {today, Date(17, 1, 2025), Date(16, 6, 2025), NAN},
        // Settles on a coupon date: that coupon counts as paid.
        {Date(12, 6, 2025), Date(16, 6, 2025), Date(15, 12, 2025), NAN},
        // Settles after the last payment, which is still to come at the
        // evaluation date: nothing left, price 0.
        {Date(14, 6, 2030), Date(18, 6, 2030), Date(), 0.0},
        // Every flow paid at the evaluation date: the bond has expired.
        {Date(1, 7, 2030), Date(3, 7, 2030), Date(), 0.0},
    };
    const auto curve = std::make_shared<FlatForward>(today, 0.03, act365);
    for (const auto& c : cases) {
        settings->set_evaluation_date(c.evaluation);
        const auto clean = six_year(BondPriceType::Clean);
        const auto dirty = six_year(BondPriceType::Dirty);
        ASSERT_EQ(clean->bond()->settlement_date(), c.settlement);
        EXPECT_EQ(clean->earliest_date(), c.earliest) << c.evaluation;
        // The last payment is rolled past the schedule's end, which stays the
        // bond's maturity.
        EXPECT_EQ(clean->bond()->maturity_date(), Date(15, 6, 2030));
        for (const Date d : {clean->latest_date(), clean->pillar_date(), clean->maturity_date(),
                             clean->latest_relevant_date()})
            EXPECT_EQ(d, rolled_maturity);

        clean->set_term_structure(curve);
        dirty->set_term_structure(curve);
        const double expected_dirty = std::isnan(c.dirty_at_3_percent)
                                          ? flat_price(*dirty->bond(), 100.0, 0.03, c.settlement, BondPriceType::Dirty)
                                          : c.dirty_at_3_percent;
        EXPECT_NEAR(dirty->implied_quote(), expected_dirty, 1e-11) << c.evaluation;
        if (c.evaluation == Date(12, 6, 2025)) {
            EXPECT_DOUBLE_EQ(clean->implied_quote(), dirty->implied_quote());
        }
        if (c.earliest.is_null()) {
            EXPECT_EQ(clean->implied_quote(), 0.0);
        }
    }

    // Moving the evaluation date later leaves the dates alone.
    settings->set_evaluation_date(today);
    const auto h = six_year(BondPriceType::Clean);
    settings->set_evaluation_date(Date(12, 6, 2025));
    EXPECT_EQ(h->earliest_date(), Date(16, 6, 2025));
    EXPECT_EQ(h->pillar_date(), rolled_maturity);
}

TEST_F(BondHelperTest, ImpliedQuoteRevaluesTheBondOnTheLinkedCurveEveryTime) {
    const auto rate = std::make_shared<SimpleQuote>(0.03);
    const auto moving = FlatForward::from_quote_handle(today, QuoteHandle(rate), act365);
    const auto clean = six_year(BondPriceType::Clean);
    const auto dirty = six_year(BondPriceType::Dirty);
    clean->set_term_structure(moving);
    dirty->set_term_structure(moving);

    // Settling on 17 January 2025, 32 days into the coupon from 16 December.
    const Date settlement(17, 1, 2025);
    const double accrued = 100.0 * 0.03 * 32.0 / 365.0;
    const double dirty_3 = flat_price(*dirty->bond(), 100.0, 0.03, settlement, BondPriceType::Dirty);
    EXPECT_NEAR(dirty->implied_quote(), dirty_3, 1e-11);
    EXPECT_NEAR(clean->implied_quote(), dirty_3 - accrued, 1e-11);

    // The curve moves without the bond being told (the link is weak and
    // follows nothing); the quote must still see the move.
    rate->set_value(0.045);
    const double dirty_45 = flat_price(*dirty->bond(), 100.0, 0.045, settlement, BondPriceType::Dirty);
    ASSERT_GT(std::abs(dirty_45 - dirty_3), 1.0);
    EXPECT_NEAR(dirty->implied_quote(), dirty_45, 1e-11);
    EXPECT_NEAR(clean->implied_quote(), dirty_45 - accrued, 1e-11);

    // Relinking replaces the curve.
    const auto other = std::make_shared<FlatForward>(today, 0.02, act365);
    dirty->set_term_structure(other);
    EXPECT_NEAR(dirty->implied_quote(), flat_price(*dirty->bond(), 100.0, 0.02, settlement, BondPriceType::Dirty),
                1e-11);
}

TEST_F(BondHelperTest, FailuresBeforeACurveIsLinkedAndWithoutAnEvaluationDate) {
    Quotes quotes;
    const auto h = six_year(BondPriceType::Clean, quotes.add(101.0));
    EXPECT_EQ(error_text([&] { h->implied_quote(); }), "term structure not set to this instance of bootstrap helper");
    EXPECT_EQ(error_text([&] { h->quote_error(); }), "term structure not set to this instance of bootstrap helper");
    // The bond itself, valued before the bootstrap links the engine's curve.
    EXPECT_EQ(error_text([&] { h->bond()->npv(); }), "discounting term structure handle is empty");
    EXPECT_EQ(error_text([&] { h->bond()->dirty_price(); }), "discounting term structure handle is empty");

    // A curve that is gone counts as never linked.
    {
        const auto curve = std::make_shared<FlatForward>(today, 0.03, act365);
        h->set_term_structure(curve);
        EXPECT_NEAR(h->implied_quote(),
                    flat_price(*h->bond(), 100.0, 0.03, Date(17, 1, 2025), BondPriceType::Clean), 1e-11);
    }
    EXPECT_EQ(error_text([&] { h->implied_quote(); }), "term structure not set to this instance of bootstrap helper");

    EXPECT_EQ(error_text([&] { BondHelper::make(QuoteHandle(), nullptr, BondPriceType::Dirty); }),
              "no bond given to a bond helper");

    const auto undated = std::make_shared<Settings>();
    EXPECT_EQ(error_text([&] {
                  FixedRateBondHelper::make(QuoteHandle(), 2, 100.0, semiannual(Date(15, 6, 2024), Date(15, 6, 2030)),
                                            {0.03}, act365, BusinessDayConvention::Following, 100.0, std::nullopt,
                                            std::nullopt, std::nullopt, Calendar(),
                                            BusinessDayConvention::Unadjusted, false, BondPriceType::Clean, undated);
              }),
              "no evaluation date set: a bond needs a settlement date");
}

// Five bonds from one to ten years, clean and dirty quotes, on two notionals.
struct BondStrip {
    struct Terms {
        Date effective;
        Date maturity;
        double coupon;
        BondPriceType type;
        double face;
    };
    static constexpr double flat_rate = 0.03;
    static inline const Terms terms[] = {
        {Date(15, 6, 2024), Date(15, 6, 2025), 0.020, BondPriceType::Clean, 100.0},
        {Date(15, 6, 2024), Date(15, 6, 2026), 0.025, BondPriceType::Dirty, 1.0e6},
        {Date(1, 3, 2024), Date(1, 3, 2028), 0.030, BondPriceType::Clean, 100.0},
        {Date(15, 6, 2024), Date(15, 6, 2030), 0.0325, BondPriceType::Dirty, 100.0},
        {Date(10, 10, 2024), Date(10, 10, 2034), 0.040, BondPriceType::Clean, 1.0e6},
    };

    std::vector<std::shared_ptr<SimpleQuote>> prices;
    std::vector<std::shared_ptr<FixedRateBondHelper>> helpers;

    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }
};

class BondCurveTest : public BondHelperTest {
  protected:
    // Quoted at the prices of the flat curve for settlement on 17 January.
    BondStrip strip() {
        BondStrip s;
        for (const auto& term : BondStrip::terms) {
            s.prices.push_back(std::make_shared<SimpleQuote>(0.0));
            s.helpers.push_back(helper(QuoteHandle(s.prices.back()), term.effective, term.maturity, term.coupon,
                                       term.type, term.face));
            s.prices.back()->set_value(flat_price(*s.helpers.back()->bond(), term.face, BondStrip::flat_rate,
                                                  Date(17, 1, 2025), term.type));
        }
        return s;
    }
};

template <class Curve>
void expect_flat_curve_back(const BondStrip& s, std::shared_ptr<Curve> curve) {
    // Past the last payment (10 October 2034) too, extrapolating.
    for (int days = 0; days <= 4400; days += 37) {
        const Date d = today + days;
        EXPECT_NEAR(curve->discount_date(d, true), std::exp(-BondStrip::flat_rate * t(d)), 1e-11) << d;
    }
    // Once fitted, repricing the bonds leaves the curve calculated: the
    // helpers do not observe their bonds.
    EXPECT_TRUE(curve->is_calculated());
    for (const auto& h : s.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-8);
    EXPECT_TRUE(curve->is_calculated());
}

TEST_F(BondCurveTest, BondsPricedOffAFlatCurveBootstrapBackToIt) {
    const BondStrip s = strip();
    expect_flat_curve_back(s, PiecewiseLogLinearDiscount::make(today, s.list(), act365));
    expect_flat_curve_back(s, PiecewiseFlatForward::make(today, s.list(), act365));
    expect_flat_curve_back(s, PiecewiseCubicZero::make(today, s.list(), act365));
}

TEST_F(BondCurveTest, AMovedEvaluationDateMakesTheCurveRefitAtTheNewSettlement) {
    const BondStrip s = strip();
    const auto curve = PiecewiseLogLinearDiscount::make(today, s.list(), act365);
    const auto counter = std::make_shared<CountingObserver>();
    curve->observable().register_observer(counter);
    const Date probe(1, 3, 2028);
    const double before = curve->discount_date(probe);
    ASSERT_NEAR(before, std::exp(-BondStrip::flat_rate * t(probe)), 1e-12);
    ASSERT_TRUE(curve->is_calculated());

    std::vector<Date> earliest;
    std::vector<Date> pillars;
    for (const auto& h : s.helpers) {
        earliest.push_back(h->earliest_date());
        pillars.push_back(h->pillar_date());
    }

    // Settlement moves from Friday 17 to Friday 24 January; the quotes and
    // the curve's reference date stay.
    settings->set_evaluation_date(Date(22, 1, 2025));
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_GE(counter->updates, 1);
    for (std::size_t i = 0; i < s.helpers.size(); ++i) {
        EXPECT_EQ(s.helpers[i]->earliest_date(), earliest[i]);
        EXPECT_EQ(s.helpers[i]->pillar_date(), pillars[i]);
    }

    // On the old nodes a dirty price, a week later, would be off by about
    // 100 (exp(0.03 * 7 / 365) - 1) = 0.058.
    for (std::size_t i = 0; i < s.helpers.size(); ++i) {
        if (BondStrip::terms[i].type != BondPriceType::Dirty) continue;
        const double stale = flat_price(*s.helpers[i]->bond(), BondStrip::terms[i].face, BondStrip::flat_rate,
                                        Date(24, 1, 2025), BondPriceType::Dirty);
        EXPECT_GT(std::abs(stale - s.prices[i]->value()), 0.05);
    }

    // The refit reprices every bond at the new settlement date, so the
    // nodes move.
    const double after = curve->discount_date(probe);
    EXPECT_GT(std::abs(after - before), 1e-6);
    EXPECT_TRUE(curve->is_calculated());
    for (const auto& h : s.helpers) {
        EXPECT_EQ(h->bond()->settlement_date(), Date(24, 1, 2025));
        EXPECT_NEAR(h->quote_error(), 0.0, 1e-8);
    }
}

TEST_F(BondCurveTest, CurveAndHelpersAreFreedWhenDropped) {
    BondStrip s = strip();
    auto curve = PiecewiseLogLinearDiscount::make(today, s.list(), act365);
    static_cast<void>(curve->discount_date(Date(1, 3, 2028)));

    const std::weak_ptr<YieldTermStructure> weak_curve = curve;
    std::vector<std::weak_ptr<RateHelper>> weak_helpers(s.helpers.begin(), s.helpers.end());
    std::vector<std::weak_ptr<Bond>> weak_bonds;
    std::vector<std::weak_ptr<PricingEngine>> weak_engines;
    for (const auto& h : s.helpers) {
        weak_bonds.push_back(h->bond());
        weak_engines.push_back(h->bond()->pricing_engine());
    }

    // The helpers, linked to the curve, do not keep it alive.
    curve.reset();
    EXPECT_TRUE(weak_curve.expired());
    EXPECT_EQ(error_text([&] { s.helpers[0]->implied_quote(); }),
              "term structure not set to this instance of bootstrap helper");

    s.helpers.clear();
    for (std::size_t i = 0; i < weak_helpers.size(); ++i) {
        EXPECT_TRUE(weak_helpers[i].expired());
        EXPECT_TRUE(weak_bonds[i].expired());
        EXPECT_TRUE(weak_engines[i].expired());
    }
    // Nothing is left registered with the settings.
    EXPECT_EQ(settings->evaluation_date_observable().observer_count(), 0u);
}

TEST_F(BondCurveTest, DroppingTheCurveFirstOrTheHelpersFirstFreesBoth) {
    BondStrip s = strip();
    auto curve = PiecewiseLogLinearDiscount::make(today, s.list(), act365);
    static_cast<void>(curve->discount_date(Date(1, 3, 2028)));
    const std::weak_ptr<YieldTermStructure> weak_curve = curve;
    const std::weak_ptr<RateHelper> weak_helper = s.helpers[0];

    // The curve holds its helpers: dropping ours leaves them to the curve.
    s.helpers.clear();
    EXPECT_FALSE(weak_helper.expired());
    curve.reset();
    EXPECT_TRUE(weak_curve.expired());
    EXPECT_TRUE(weak_helper.expired());
}

}  // namespace
}  // namespace kestrone
