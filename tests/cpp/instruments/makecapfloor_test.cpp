// The market-standard cap/floor builder: the leg of a swap on the index,
// without its first coupon when the cap starts at spot, one strike for all.

#include "instruments/makecapfloor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// Spot is two TARGET business days after this date, so a spot-starting one-year cap on the
// three-month index accrues from 17 January 2024.
const Date today(15, 1, 2024);  // a Monday; spot is Wednesday 17 January
// On the three-month index, a one-year tenor lays out four quarterly coupons, and a spot-starting
// cap then drops the first one, leaving three.
const Period one_year(1, TimeUnit::Years);

class MakeCapFloorTest : public ::testing::Test {
  protected:
    // Runs before every test, so each build can derive spot; the undated case below shows that
    // without an evaluation date the leg fails first.
    MakeCapFloorTest() { settings->set_evaluation_date(today); }

    // The same Settings is given to the index and to every builder, so the evaluation date set
    // here is the one each build reads.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<IborIndex> euribor3m = Euribor::three_months(curve, settings);
};

// An engine whose calculate always reports an NPV of 0.5, so a cap's npv shows whether this engine
// was the one that ran.
class NoEngine final : public CapFloorEngine {
  public:
    void calculate() override { results_.npv = 0.5; }
};

TEST_F(MakeCapFloorTest, ASpotStartingCapLeavesOutItsFirstCoupon) {
    // A zero forward start in any unit counts as spot. One month from Wed 17 January is Sat 17
    // February, rolled to Mon 19 February.
    struct Case {
        Period forward_start;
        std::size_t coupons;
        Date first_start;
    } cases[] = {
        {Period(0, TimeUnit::Days), 3, Date(17, 4, 2024)},
        {Period(0, TimeUnit::Months), 3, Date(17, 4, 2024)},
        {Period(0, TimeUnit::Years), 3, Date(17, 4, 2024)},
        // Any other forward start keeps the first coupon.
        {Period(1, TimeUnit::Days), 4, Date(18, 1, 2024)},
        {Period(1, TimeUnit::Months), 4, Date(19, 2, 2024)},
    };
    for (const Case& c : cases) {
        const MakeCapFloor builder(CapFloorType::Cap, one_year, euribor3m, 0.03, c.forward_start, settings);
        const std::shared_ptr<CapFloor> cap = builder.build();
        ASSERT_EQ(cap->leg().size(), c.coupons) << c.forward_start;
        // The first caplet is dropped exactly in the spot cases, which are the ones left with
        // three coupons.
        EXPECT_EQ(builder.first_caplet_excluded(), c.coupons == 3);
        EXPECT_EQ(cap->leg().front()->accrual_start_date(), c.first_start) << c.forward_start;
        EXPECT_EQ(cap->cap_floor_type(), CapFloorType::Cap);
        // One strike per remaining coupon, so the rate vector's length follows the coupon count.
        EXPECT_EQ(cap->cap_rates(), std::vector<double>(c.coupons, 0.03));
        EXPECT_TRUE(cap->floor_rates().empty());
        EXPECT_EQ(cap->settings(), settings);
    }
}

// A three-month cap on a three-month index has a single coupon; dropping it at spot leaves an
// empty leg, which counts as expired and is worth zero with no engine set.
TEST_F(MakeCapFloorTest, AOnePeriodSpotCapIsEmptyAndExpired) {
    const auto cap = MakeCapFloor(CapFloorType::Cap, Period(3, TimeUnit::Months), euribor3m, 0.03,
                                  Period(0, TimeUnit::Days), settings)
                         .build();
    EXPECT_TRUE(cap->leg().empty());
    EXPECT_TRUE(cap->is_expired());
    EXPECT_EQ(cap->npv(), 0.0);
}

TEST_F(MakeCapFloorTest, FloorsGetTheirStrikeAndCollarsAreRefusedAfterTheLeg) {
    const auto floor =
        MakeCapFloor(CapFloorType::Floor, one_year, euribor3m, 0.02, Period(0, TimeUnit::Days), settings).build();
    EXPECT_EQ(floor->cap_floor_type(), CapFloorType::Floor);
    EXPECT_TRUE(floor->cap_rates().empty());
    EXPECT_EQ(floor->floor_rates(), std::vector<double>(3, 0.02));

    // The collar refusal comes only after the leg is built: the undated collar below reports the
    // swap builder's missing-date error instead.
    const MakeCapFloor collar(CapFloorType::Collar, one_year, euribor3m, 0.02, Period(0, TimeUnit::Days), settings);
    EXPECT_EQ(error_text([&] { collar.build(); }), "MakeCapFloor builds only caps and floors, not collars");
    // Without an evaluation date the leg fails first.
    const auto bare = std::make_shared<Settings>();
    const MakeCapFloor undated(CapFloorType::Collar, one_year, Euribor::three_months(curve, bare), 0.02,
                               Period(0, TimeUnit::Days), bare);
    EXPECT_EQ(error_text([&] { undated.build(); }),
              "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date");
}

TEST_F(MakeCapFloorTest, TheEngineIsInstalledOnEveryCapBuilt) {
    const auto engine = std::make_shared<NoEngine>();
    MakeCapFloor builder(CapFloorType::Cap, one_year, euribor3m, 0.03, Period(0, TimeUnit::Days), settings);
    builder.with_pricing_engine(engine);
    const auto first = builder.build();
    const auto second = builder.build();
    // The builder and its engine are reused across builds. Each cap starts uncalculated, and npv
    // then runs the engine, giving 0.5.
    for (const auto& cap : {first, second}) {
        EXPECT_EQ(cap->pricing_engine(), engine);
        EXPECT_FALSE(cap->is_calculated());
        EXPECT_EQ(cap->npv(), 0.5);
    }
    // Each build lays out its own coupons.
    EXPECT_NE(first->leg().front(), second->leg().front());
}

}  // namespace
