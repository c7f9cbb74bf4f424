#include "pricingengines/capfloor/discretizedcapfloor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "null.hpp"
#include "testing/error_text.hpp"
#include "testing/flat_lattice.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::FlatLattice;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Coupons of nominal 100 and gearing 1 over [73, 146] and [146, 219] days
// (accrual 0.2 each), struck at 4% (cap) and 2% (floor), forwards 3%.
CapFloorArguments strip(CapFloorType type) {
    CapFloorArguments a;
    a.cap_floor_type = type;
    for (int k = 0; k < 2; ++k) {
        a.start_dates.push_back(today + 73 * (k + 1));
        a.fixing_dates.push_back(today + 73 * (k + 1));
        a.end_dates.push_back(today + 73 * (k + 2));
        a.accrual_times.push_back(0.2);
        a.nominals.push_back(100.0);
        a.gearings.push_back(1.0);
        a.cap_rates.push_back(type == CapFloorType::Floor ? null_real : 0.04);
        a.floor_rates.push_back(type == CapFloorType::Cap ? null_real : 0.02);
        a.forwards.push_back(0.03);
    }
    return a;
}

// The value at time 0 on a lattice without discounting.
double value_without_discounting(const CapFloorArguments& a) {
    DiscretizedCapFloor cap_floor(a, today, act365);
    std::vector<double> times;
    for (double t : cap_floor.mandatory_times())
        if (t >= 0.0) times.push_back(t);
    const auto lattice = std::make_shared<FlatLattice>(times);
    cap_floor.initialize(lattice, lattice->time_grid().back());
    cap_floor.rollback(0.0);
    return cap_floor.present_value();
}

TEST(DiscretizedCapFloor, ConstructionChecksInOrder) {
    using Change = std::function<void(CapFloorArguments&)>;
    struct Case {
        CapFloorType type;
        Change change;
        std::string message;
    };
    const Case cases[] = {
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.cap_floor_type.reset(); }, "cap/floor type not set"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.nominals.pop_back(); }, "nominal count mismatch"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.end_dates[1] = a.start_dates[1] - 1; },
         "payment precedes accrual start"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.start_dates[0] = Date(); }, "payment precedes accrual start"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.accrual_times[0] = 0.0; }, "invalid accrual time"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.accrual_times[0] = nan; }, "invalid accrual time"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.gearings[1] = inf; }, "invalid nominal or gearing"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.cap_rates[0] = null_real; }, "invalid cap rate"},
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.cap_rates[0] = inf; }, "invalid cap rate"},
        // 1 + K tau <= 0.
        {CapFloorType::Cap, [](CapFloorArguments& a) { a.cap_rates[0] = -5.0; }, "invalid cap rate"},
        {CapFloorType::Collar, [](CapFloorArguments& a) { a.floor_rates[1] = -6.0; }, "invalid floor rate"},
        {CapFloorType::Floor, [](CapFloorArguments& a) { a.floor_rates[1] = null_real; }, "invalid floor rate"},
        // The first check of the coupon wins.
        {CapFloorType::Collar,
         [](CapFloorArguments& a) {
             a.cap_rates[0] = -5.0;
             a.accrual_times[0] = -1.0;
         },
         "invalid accrual time"},
        // A coupon that started and is still live needs its forward.
        {CapFloorType::Cap,
         [](CapFloorArguments& a) {
             a.start_dates[0] = today - 10;
             a.forwards[0] = nan;
         },
         "a still-live cap/floor coupon has no finite forward set"},
        {CapFloorType::Cap,
         [](CapFloorArguments& a) {
             a.start_dates[0] = today - 10;
             a.end_dates[0] = today;
             a.forwards[0] = null_real;
         },
         "a still-live cap/floor coupon has no finite forward set"},
        // One that has ended needs none; a cap reads no floor rates.
        {CapFloorType::Cap,
         [](CapFloorArguments& a) {
             a.start_dates[0] = today - 100;
             a.end_dates[0] = today - 10;
             a.forwards[0] = null_real;
             a.floor_rates[0] = nan;
         },
         ""},
    };
    for (const Case& c : cases) {
        CapFloorArguments a = strip(c.type);
        c.change(a);
        const std::string text = error_text([&] { DiscretizedCapFloor(a, today, act365); });
        EXPECT_EQ(text, c.message.empty() ? "<no error>" : c.message);
    }
    EXPECT_EQ(error_text([] { DiscretizedCapFloor(strip(CapFloorType::Cap), Date(), act365); }),
              "cap/floor reference date is null");
}

TEST(DiscretizedCapFloor, OptionletsWithoutDiscounting) {
    // With every discount factor 1 a caplet at a non-negative strike is
    // worth 0 (its bond put is struck below 1) and a floorlet N g K tau,
    // from (P - 1/a) N g a with a = 1 + K tau.
    const double floorlets = 2 * 100.0 * 0.02 * 0.2;
    EXPECT_EQ(value_without_discounting(strip(CapFloorType::Cap)), 0.0);
    EXPECT_NEAR(value_without_discounting(strip(CapFloorType::Floor)), floorlets, 1e-15);
    EXPECT_NEAR(value_without_discounting(strip(CapFloorType::Collar)), -floorlets, 1e-15);
    // A negative strike makes the caplet worth N g |K| tau; the gearing
    // scales the nominal.
    CapFloorArguments negative = strip(CapFloorType::Cap);
    negative.cap_rates = {-0.01, -0.01};
    negative.gearings = {1.0, 2.0};
    EXPECT_NEAR(value_without_discounting(negative), 3 * 100.0 * 0.01 * 0.2, 1e-13);
}

TEST(DiscretizedCapFloor, StartedCouponsPayTheirKnownPayoff) {
    // The first coupon started 73 days ago: it enters at its payment time
    // with max(F - K, 0) N tau g, whatever the discounting.
    CapFloorArguments a = strip(CapFloorType::Collar);
    a.start_dates[0] = today - 73;
    a.end_dates[0] = today + 73;
    a.forwards[0] = 0.05;
    EXPECT_NEAR(value_without_discounting(a), 100 * 0.01 * 0.2 - 100 * 0.02 * 0.2, 1e-15);
    a.forwards[0] = 0.01;
    // The started floorlet pays 100 * 0.01 * 0.2, counted against the collar.
    EXPECT_NEAR(value_without_discounting(a), -100 * 0.01 * 0.2 - 100 * 0.02 * 0.2, 1e-15);

    DiscretizedCapFloor cap_floor(a, today, act365);
    EXPECT_EQ(cap_floor.mandatory_times(), (std::vector<double>{-0.2, 0.4, 0.2, 0.6}));
}

TEST(DiscretizedCapFloor, EveryCouponTimeMustBeOnTheGrid) {
    CapFloorArguments a = strip(CapFloorType::Cap);
    a.end_dates[1] = today + 730;
    DiscretizedCapFloor cap_floor(a, today, act365);
    const auto lattice = std::make_shared<FlatLattice>(std::vector<double>{0.2, 0.4, 1.0, 2.5});
    EXPECT_EQ(error_text([&] { cap_floor.initialize(lattice, 2.5); }),
              "using inadequate time grid: no node is close enough to the required time t = 2 "
              "(closest node is t1 = 2.5)");
    DiscretizedCapFloor unlinked(a, today, act365);
    EXPECT_EQ(error_text([&] { unlinked.reset(1); }), "asset is not initialized on any method");
}

}  // namespace
