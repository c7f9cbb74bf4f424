/*
 * Exercises the roll-back of a discretized asset on a small Hull-White tree, using Recorder to log
 * the times at which the pre- and post-adjustment hooks run. The tests cover an asset with no
 * lattice, which refuses every lattice operation, and the order of adjustments in full and partial
 * roll-backs. They also cover the tolerance by which two times count as equal, a retry after a
 * failed hook, and the snapping of times to the nearest grid node. Each test builds its own
 * lattice, and every Recorder is initialized on it at a chosen time before any other call.
 */
#include "discretizedasset.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "errors.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "models/shortrate/shortratetree.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using V = std::vector<double>;

const Date today(15, 1, 2024);

// Records the times its adjustments run at; its pre-adjustment can be made
// to fail a number of times.
class Recorder final : public DiscretizedAsset {
  public:
    // Every node starts at 1, so a rolled-back value is the product of the one-step discounts,
    // which is how the rollback test recovers exp(-0.05).
    void reset(std::size_t size) override { values_ = Array(size, 1.0); }
    std::vector<double> mandatory_times() const override { return {}; }

    V pre;
    V post;
    // Counts down: each failing call decrements it before throwing, so failures = 1 makes only the
    // next pre-adjustment fail and lets the retry succeed.
    int failures = 0;

  protected:
    // The throw comes before the push_back, so pre never logs the time of a failed run.
    void pre_adjust_values_impl() override {
        if (failures > 0) {
            --failures;
            KS_FAIL("adjustment failed");
        }
        pre.push_back(time());
    }
    void post_adjust_values_impl() override { post.push_back(time()); }
};

// A Hull-White tree on [0, 0.25, 0.5, 0.75, 1].
class DiscretizedAssetTest : public ::testing::Test {
  protected:
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, DayCounter::actual365_fixed())};
    std::shared_ptr<Lattice> lattice = HullWhite::make(curve, 0.1, 0.01)->tree(TimeGrid(1.0, 4));
};

TEST_F(DiscretizedAssetTest, ANewAssetHasNoLattice) {
    Recorder asset;
    // A default asset has no lattice, time 0 and no values.
    EXPECT_EQ(asset.method_link(), nullptr);
    EXPECT_EQ(asset.time(), 0.0);
    EXPECT_TRUE(asset.values().empty());
    // The unary plus turns each captureless lambda into a plain function pointer, so that all four
    // form one initializer list of a single type.
    for (auto call : {+[](Recorder& a) { a.method(); }, +[](Recorder& a) { a.rollback(0.0); },
                      +[](Recorder& a) { a.partial_rollback(0.0); }, +[](Recorder& a) { a.present_value(); }})
        EXPECT_EQ(error_text([&] { call(asset); }), "asset is not initialized on any method");
    // is_on_time reports the same condition as a Stop, which error_text renders inside "<stop:
    // ...>".
    EXPECT_EQ(error_text([&] { asset.is_on_time(0.0); }), "<stop: asset is not initialized on any method>");
}

TEST_F(DiscretizedAssetTest, RollingBackAdjustsAtEveryTimePassed) {
    Recorder asset;
    asset.initialize(lattice, 1.0);
    // The node count at step i is 2i + 1: 9 at t = 1, 7 at 0.75 and 1 at 0.
    EXPECT_EQ(asset.values().size(), 9u);
    // The stop time too.
    asset.rollback(0.5);
    // The starting time 1 is not adjusted; each node stepped back onto is, in order 0.75 and then
    // 0.5.
    EXPECT_EQ(asset.pre, (V{0.75, 0.5}));
    EXPECT_EQ(asset.post, (V{0.75, 0.5}));
    // All but the stop time.
    asset.partial_rollback(0.0);
    EXPECT_EQ(asset.pre, (V{0.75, 0.5, 0.25}));
    EXPECT_EQ(asset.post, (V{0.75, 0.5, 0.25}));
    EXPECT_EQ(asset.time(), 0.0);
    EXPECT_EQ(asset.values().size(), 1u);
    // Discounted four times over the quarter steps: P(1).
    EXPECT_NEAR(asset.values()[0], std::exp(-0.05), 1e-15);
}

TEST_F(DiscretizedAssetTest, RollingBackToTheOwnTimeOrForwardChangesNothing) {
    Recorder asset;
    asset.initialize(lattice, 0.5);
    asset.values_mut()[0] = 7.0;
    // Within 42 epsilons: nothing at all, no adjustment either.
    asset.partial_rollback(0.5 * (1.0 + 1e-15));
    EXPECT_EQ(asset.time(), 0.5);
    EXPECT_EQ(asset.values()[0], 7.0);
    EXPECT_TRUE(asset.pre.empty());
    // A target later than the current time is refused, even when it is only just past the
    // tolerance, as the rollback that follows shows.
    EXPECT_EQ(error_text([&] { asset.partial_rollback(0.75); }),
              "cannot roll the asset back to 0.75 (it is already at t = 0.5)");
    EXPECT_EQ(error_text([&] { asset.rollback(0.50000000000005); }),
              "cannot roll the asset back to 0.50000000000005 (it is already at t = 0.5)");
    // 0.3 is not on the grid, so the error names the nearest node; the value set above survives
    // the refusal.
    EXPECT_EQ(error_text([&] { asset.rollback(0.3); }),
              "using inadequate time grid: no node is close enough to the required time t = 0.3 "
              "(closest node is t1 = 0.25)");
    EXPECT_EQ(asset.values()[0], 7.0);
}

TEST_F(DiscretizedAssetTest, EachAdjustmentRunsOncePerTime) {
    struct Case {
        V times;
        std::size_t runs;
    } cases[] = {
        {{0.0, 0.0}, 1},
        // Against 0 the bound is absolute, (42 eps)^2.
        {{0.0, 1e-30}, 1},
        {{0.0, 1e-14}, 2},
        // Elsewhere relative.
        {{0.5, 0.5 * (1.0 + 4e-15)}, 1},
        {{0.5, 0.5 * (1.0 + 4e-14)}, 2},
        {{0.5, 0.25, 0.5}, 3},
    };
    for (const Case& c : cases) {
        Recorder asset;
        asset.initialize(lattice, 0.0);
        for (double t : c.times) {
            asset.set_time(t);
            asset.pre_adjust_values();
            asset.post_adjust_values();
        }
        // Streaming the second time labels a failure with the case it came from.
        EXPECT_EQ(asset.pre.size(), c.runs) << c.times[1];
        EXPECT_EQ(asset.post.size(), c.runs) << c.times[1];
    }
}

TEST_F(DiscretizedAssetTest, AFailedAdjustmentRunsAgain) {
    Recorder asset;
    asset.initialize(lattice, 0.25);
    asset.failures = 1;
    // adjust_values runs the pre-adjustment first; its throw keeps the post-adjustment from
    // running.
    EXPECT_EQ(error_text([&] { asset.adjust_values(); }), "adjustment failed");
    // The post-adjustment waits for the pre-adjustment.
    EXPECT_TRUE(asset.post.empty());
    // The failed run left nothing marked as done, so a second call at the same time runs both
    // hooks.
    asset.adjust_values();
    EXPECT_EQ(asset.pre, V{0.25});
    EXPECT_EQ(asset.post, V{0.25});

    // A failure during a roll-back leaves the asset at that step.
    asset.initialize(lattice, 1.0);
    asset.failures = 1;
    EXPECT_EQ(error_text([&] { asset.rollback(0.0); }), "adjustment failed");
    // The step back to 0.75 is complete before its pre-adjustment throws, so the time and the
    // seven values of that step remain.
    EXPECT_EQ(asset.time(), 0.75);
    EXPECT_EQ(asset.values().size(), 7u);
}

TEST_F(DiscretizedAssetTest, OnTimeMeansTheNearestGridNode) {
    Recorder asset;
    asset.initialize(lattice, 0.25);
    // Halfway between 0.25 and 0.5 the earlier node counts.
    EXPECT_TRUE(asset.is_on_time(0.375));
    // 0.3 is within half a step of 0.25, and 0.38 lies past the midpoint 0.375, so it belongs to
    // 0.5.
    EXPECT_TRUE(asset.is_on_time(0.3));
    EXPECT_FALSE(asset.is_on_time(0.38));
    EXPECT_FALSE(asset.is_on_time(0.0));
    asset.set_time(0.5);
    EXPECT_FALSE(asset.is_on_time(0.375));
    EXPECT_TRUE(asset.is_on_time(0.38));
    // Beyond the grid, its last node.
    asset.set_time(1.0);
    // Any time past 1 maps to the last node.
    EXPECT_TRUE(asset.is_on_time(7.0));
}

TEST_F(DiscretizedAssetTest, InitializingOffTheGridKeepsTheLink) {
    Recorder asset;
    // 0.6 is farther than the tolerance from any node, so initialize throws; method_link still
    // returns the lattice afterwards.
    EXPECT_EQ(error_text([&] { asset.initialize(lattice, 0.6); }),
              "using inadequate time grid: no node is close enough to the required time t = 0.6 "
              "(closest node is t1 = 0.5)");
    EXPECT_EQ(asset.method_link(), lattice);
}

TEST(DiscretizedDiscountBond, ResetGivesUnitValues) {
    DiscretizedDiscountBond bond;
    // reset gives unit values of the requested size and an empty array for zero; the bond asks for
    // no mandatory times.
    bond.reset(3);
    EXPECT_EQ(bond.values(), (Array{1.0, 1.0, 1.0}));
    bond.reset(0);
    EXPECT_TRUE(bond.values().empty());
    EXPECT_TRUE(bond.mandatory_times().empty());
}

}  // namespace
