/*
 * Tests HestonModel::make over a process taken from a flat Heston market. The model copies its
 * five values from that process and validates them in parameter order, and a rejection leaves
 * nothing registered on the market. After construction the model owns a process it rebuilt itself
 * with QuadraticExponentialMartingale discretization. It rebuilds that process again on each
 * successful try_set_params and on each market notification, reusing the same spot, rate and
 * dividend links. Its observers are told each time. The market's registrations end when the last
 * holder of the model goes away.
 */
#include "models/equity/hestonmodel.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/heston_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using kestrone::testing::flat_heston_market;
using kestrone::testing::HestonValues;

const Date today(15, 1, 2025);
// Unlike the calibration test, set A is spelled out here, so each literal below can be traced to
// its field.
const HestonValues set_a{0.04, 1.5, 0.5, -0.7, 0.04};

void expect_values(const HestonProcess& process, const HestonValues& p) {
    EXPECT_EQ(process.theta(), p.theta);
    EXPECT_EQ(process.kappa(), p.kappa);
    EXPECT_EQ(process.sigma(), p.sigma);
    EXPECT_EQ(process.rho(), p.rho);
    EXPECT_EQ(process.v0(), p.v0);
}

TEST(HestonModel, TakesItsValuesFromTheProcess) {
    const auto market = flat_heston_market(today, 100, 0.03, 0.01);
    const auto model = HestonModel::make(market.process(set_a));
    EXPECT_EQ(model->theta(), 0.04);
    EXPECT_EQ(model->kappa(), 1.5);
    EXPECT_EQ(model->sigma(), 0.5);
    EXPECT_EQ(model->rho(), -0.7);
    EXPECT_EQ(model->v0(), 0.04);
    // The parameter array follows the order theta, kappa, sigma, rho, v0.
    EXPECT_EQ(model->params(), (Array{0.04, 1.5, 0.5, -0.7, 0.04}));
    expect_values(*model->process(), set_a);

    // Both ends of rho's range are accepted, so the bound is inclusive.
    for (double rho : {-1.0, 1.0}) {
        HestonValues p = set_a;
        p.rho = rho;
        EXPECT_EQ(HestonModel::make(market.process(p))->rho(), rho);
    }
}

// The cases give a rho above 1, a negative theta together with a negative v0, a kappa of exactly 0
// (so kappa must be strictly positive), and a NaN sigma.
TEST(HestonModel, RefusesTheFirstInvalidValueInParameterOrder) {
    const auto market = flat_heston_market(today, 100, 0.03, 0.01);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        HestonValues p;
        const char* message;
    } cases[] = {
        {{0.04, 1.5, 0.5, 1.5, 0.04}, "1.5: invalid value"},
        {{-0.5, 1.5, 0.5, -0.7, -0.25}, "-0.5: invalid value"},  // theta before v0
        {{0.04, 0.0, 0.5, -0.7, 0.04}, "0: invalid value"},
        {{0.04, 1.5, nan, -0.7, 0.04}, "NaN: invalid value"},
    };
    for (const auto& c : cases) {
        const auto process = market.process(c.p);
        EXPECT_EQ(error_text([&] { HestonModel::make(process); }), c.message);
        // Nothing but the process itself is left registered with the market.
        EXPECT_EQ(market.spot_handle.observable().observer_count(), 1u);
    }
}

TEST(HestonModel, RebuildsItsProcessOverTheSameMarket) {
    auto market = flat_heston_market(today, 100, 0.03, 0.01);
    // The seed asks for FullTruncation, but the model's own process uses
    // QuadraticExponentialMartingale whatever the seed says.
    const auto seed = market.process(set_a, HestonDiscretization::FullTruncation);
    const auto model = HestonModel::make(seed);
    EXPECT_NE(model->process(), seed);
    EXPECT_EQ(model->process()->discretization(), HestonDiscretization::QuadraticExponentialMartingale);

    const auto counter = std::make_shared<CountingObserver>();
    model->observable().register_observer(counter);
    const HestonValues fitted{0.05, 1.0, 0.4, -0.5, 0.03};
    // A successful set fires exactly one update, even though it replaces the whole process.
    ASSERT_TRUE(model->try_set_params(Array{0.05, 1.0, 0.4, -0.5, 0.03}));
    EXPECT_EQ(counter->updates, 1);
    const auto rebuilt = model->process();
    expect_values(*rebuilt, fitted);
    EXPECT_EQ(rebuilt->discretization(), HestonDiscretization::QuadraticExponentialMartingale);
    // Each rebuilt process shares its handles' links with the seed's, so later relinks still reach
    // the model.
    EXPECT_TRUE(rebuilt->risk_free_rate().shares_link_with(seed->risk_free_rate()));
    EXPECT_TRUE(rebuilt->dividend_yield().shares_link_with(seed->dividend_yield()));
    EXPECT_TRUE(rebuilt->spot().shares_link_with(seed->spot()));
    expect_values(*seed, set_a);  // the seeding process keeps its values

    // A market change rebuilds the process and tells the model's observers,
    // with the values unchanged.
    for (int i = 0; i < 3; ++i) {
        const auto before = model->process();
        const int updates = counter->updates;
        if (i == 0) market.spot->set_value(101.0);
        if (i == 1) market.risk_free.link_to(market.risk_free.current_link());
        if (i == 2) market.dividend.link_to(market.dividend.current_link());
        EXPECT_EQ(counter->updates, updates + 1) << i;
        EXPECT_NE(model->process(), before) << i;
        expect_values(*model->process(), fitted);
    }
    // Rebuilds on market changes keep the fitted values, not the seed's.
    EXPECT_EQ(model->params(), (Array{0.05, 1.0, 0.4, -0.5, 0.03}));
}

TEST(HestonModel, IsFreedWithItsLastHolder) {
    const auto market = flat_heston_market(today, 100, 0.03, 0.01);
    std::weak_ptr<HestonModel> weak;
    {
        const auto model = HestonModel::make(market.process(set_a));
        weak = model;
        // The model's market observer and its process's.
        EXPECT_EQ(market.spot_handle.observable().observer_count(), 2u);
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(market.spot_handle.observable().observer_count(), 0u);
    // After the model is freed, a market change must reach no stale observer.
    market.spot->set_value(101.0);
}

}  // namespace
