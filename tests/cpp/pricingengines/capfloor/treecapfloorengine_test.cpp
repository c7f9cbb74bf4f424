#include "pricingengines/capfloor/treecapfloorengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cashflows/iborleg.hpp"
#include "indexes/ibor/euribor.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// On P(t) = exp(-0.05 t) with a = 0.1 and sigma = 0.01, times on 30/360 so
// that coupons of six months from the 15th to the 15th accrue exactly 0.5.
class TreeCapFloorEngineTest : public ::testing::Test {
  protected:
    TreeCapFloorEngineTest() { settings->set_evaluation_date(today); }

    // Coupons from `first` to `last` months from today, six months each.
    CapFloorLeg leg(int first, int last) const {
        std::vector<Date> dates;
        for (int m = first; m <= last; m += 6) dates.push_back(today + Period(m, TimeUnit::Months));
        return IborLeg(Schedule(dates), euribor)
            .with_notional(1.0)
            .with_fixing_days(0u)
            .with_payment_day_counter(thirty360)
            .build();
    }
    double price(const std::shared_ptr<CapFloor>& cap_floor, std::shared_ptr<PricingEngine> engine) const {
        cap_floor->set_pricing_engine(std::move(engine));
        return cap_floor->npv();
    }
    double tree_price(const std::shared_ptr<CapFloor>& cap_floor, std::size_t steps) const {
        return price(cap_floor, std::make_shared<TreeCapFloorEngine>(model, steps));
    }
    // The caplet from s to e at strike K as (1 + K tau) puts on the bond from
    // s to e struck at 1 / (1 + K tau).
    double closed_form_caplet(double s, double e, double k) const {
        const double a = 1.0 + k * (e - s);
        return a * model->discount_bond_option(OptionType::Put, 1.0 / a, s, e);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, thirty360)};
    std::shared_ptr<IborIndex> euribor = Euribor::make(Period(6, TimeUnit::Months), curve, settings);
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
};

TEST_F(TreeCapFloorEngineTest, CapletConvergesToTheZeroBondPut) {
    // Fixing at 1, paid at 1.5, K = 0.05, tau = 0.5: (1 + K tau) ZBP(1, 1.5,
    // 1 / (1 + K tau)) = 0.00191174. The tree's error is about 0.2% from 50
    // steps on and 0.05% at 400.
    const auto cap = CapFloor::cap(leg(12, 18), {0.05}, settings);
    EXPECT_NEAR(closed_form_caplet(1.0, 1.5, 0.05), 0.00191174, 5e-9);
    for (std::size_t steps : {50u, 100u, 200u}) EXPECT_NEAR(tree_price(cap, steps), 0.00191174, 0.005 * 0.00191174);
    EXPECT_NEAR(tree_price(cap, 400), 0.00191174, 0.001 * 0.00191174);

    // A strip of ten caplets from 6 months to 5.5 years, in and out of the
    // money: the further out of the money, the slower the convergence.
    struct Case {
        double strike;
        double tolerance_at_200;
    } cases[] = {{0.03, 0.0005}, {0.05, 0.003}, {0.07, 0.015}};
    for (const Case& c : cases) {
        double closed_form = 0.0;
        for (int k = 1; k <= 10; ++k) closed_form += closed_form_caplet(0.5 * k, 0.5 * (k + 1), c.strike);
        const auto strip = CapFloor::cap(leg(6, 66), {c.strike}, settings);
        EXPECT_NEAR(tree_price(strip, 200), closed_form, c.tolerance_at_200 * closed_form) << c.strike;
        EXPECT_NEAR(tree_price(strip, 800), closed_form, 0.001 * closed_form) << c.strike;
    }
}

TEST_F(TreeCapFloorEngineTest, CapLessFloorIsTheSwapExactly) {
    // cap - floor = sum N g (P(s_i) - (1 + K tau_i) P(e_i)): the tree
    // reprices discount bonds at its grid times, which hold every coupon
    // time; the collar is the cap less the floor on the same grid.
    for (std::size_t steps : {9u, 100u}) {
        const double strike = 0.045;
        double swap = 0.0;
        for (int k = 1; k <= 6; ++k)
            swap += std::exp(-0.025 * k) - (1.0 + 0.5 * strike) * std::exp(-0.025 * (k + 1));
        const double cap = tree_price(CapFloor::cap(leg(6, 42), {strike}, settings), steps);
        const double floor = tree_price(CapFloor::floor(leg(6, 42), {strike}, settings), steps);
        EXPECT_NEAR(cap - floor, swap, 1e-15) << steps;
        const double collar = tree_price(CapFloor::collar(leg(6, 42), {strike}, {strike}, settings), steps);
        EXPECT_NEAR(collar, cap - floor, 1e-15);
    }
}

TEST_F(TreeCapFloorEngineTest, StepsOrAGivenGrid) {
    EXPECT_EQ(error_text([&] { TreeCapFloorEngine(model, 0); }), "timeSteps must be positive");
    struct Case {
        std::vector<double> times;
        std::string message;
    } cases[] = {
        {{0.0, 0.5, 1.0}, ""},
        {{0.0}, "invalid cap/floor time grid"},
        {{0.0, inf}, "invalid cap/floor time grid"},
        {{0.0, nan, 1.0}, "invalid cap/floor time grid"},
        {{-0.5, 1.0}, "invalid cap/floor time grid bounds"},
        {{0.0, 0.0}, "invalid cap/floor time grid bounds"},
        {{0.0, 1.0, 1.0}, "invalid cap/floor time grid"},
        {{0.0, 1.0, 0.5}, "invalid cap/floor time grid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { TreeCapFloorEngine::with_time_grid(model, c.times); }),
                  c.message.empty() ? "<no error>" : c.message);

    // Three steps over [0, 1.5] are the grid [0, 0.5, 1, 1.5].
    const auto cap = CapFloor::cap(leg(12, 18), {0.05}, settings);
    const auto given = TreeCapFloorEngine::with_time_grid(model, TimeGrid(1.5, 3));
    EXPECT_EQ(given->time_steps(), 0u);
    EXPECT_EQ(price(cap, given), tree_price(cap, 3));
    // A given grid must hold every coupon time.
    const auto coarse = TreeCapFloorEngine::with_time_grid(model, std::vector<double>{0.0, 1.0, 2.0});
    EXPECT_EQ(error_text([&] { price(cap, coarse); }),
              "using inadequate time grid: no node is close enough to the required time t = 1.5 "
              "(closest node is t1 = 1)");
}

TEST_F(TreeCapFloorEngineTest, FailuresAndResults) {
    // A coupon that started before the reference date.
    // Its fixing, on Friday 13 October 2023 (the 15th was a Sunday).
    euribor->add_fixing(Date(13, 10, 2023), 0.04);
    const auto started = CapFloor::cap(leg(-3, 9), {0.05}, settings);
    EXPECT_EQ(error_text([&] { tree_price(started, 10); }),
              "cap/floor tree requires non-negative start and positive end times");
    const auto empty = CapFloor::cap({}, {0.05}, settings);
    TreeCapFloorEngine engine(model, 10);
    empty->setup_arguments(engine.arguments());
    EXPECT_EQ(error_text([&] { engine.calculate(); }), "cap/floor has no coupons");

    const auto cap = CapFloor::cap(leg(12, 18), {0.05}, settings);
    EXPECT_GT(tree_price(cap, 10), 0.0);
    EXPECT_FALSE(cap->results().error_estimate.has_value());
    EXPECT_FALSE(cap->results().valuation_date.has_value());
    EXPECT_TRUE(cap->additional_results().empty());

    // The engine observes the model.
    const double before = cap->npv();
    model->try_set_params(Array{0.1, 0.02});
    EXPECT_GT(cap->npv(), 1.5 * before);
}

}  // namespace
