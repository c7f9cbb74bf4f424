// The bootstrap's hot paths allocate nothing: a trial value (node written,
// interpolation rebuilt, helper priced) once the storage has grown to the
// node count, and a lookup on a calculated curve. Counted with the test
// binary's replacement of the global operator new.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/allocation_counter.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

// Allocations counted at each pricing of each helper.
struct Counted {
    testing::Quotes quotes;
    std::vector<std::shared_ptr<DepositLikeHelper>> helpers;
    std::vector<std::vector<std::size_t>> seen;

    Counted() {
        for (int i = 1; i <= 12; ++i) {
            const Date end = today + 90 * i;
            helpers.push_back(DepositLikeHelper::make(quotes.add(0.02 + 0.001 * i), today, end));
        }
        // Room enough that recording allocates nothing.
        seen.resize(helpers.size());
        for (auto& s : seen) s.reserve(1000);
        for (std::size_t k = 0; k < helpers.size(); ++k) {
            const Date end = helpers[k]->end();
            helpers[k]->pricer = [this, k, end](const YieldTermStructure& c) {
                seen[k].push_back(testing::allocation_count());
                return testing::deposit_rate(c, today, end);
            };
        }
    }
    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }

    // Between two pricings of one helper lie the solver's step, the node
    // update and the rebuild: within a solve they must not allocate. A
    // helper is priced only while its own node is solved (no loop here).
    // A warm run prices a helper twice, at its node and at a probe, when
    // the node still meets its quote (`moved` names the helper whose node
    // must be solved again).
    void expect_trials_allocate_nothing(std::optional<std::size_t> moved = std::nullopt) const {
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (moved && k != *moved && seen[k].size() == 2) {
                EXPECT_EQ(seen[k][1], seen[k][0]) << k;
                continue;
            }
            ASSERT_GE(seen[k].size(), 3u) << k;
            for (std::size_t j = 2; j < seen[k].size(); ++j) EXPECT_EQ(seen[k][j], seen[k][j - 1]) << k << " " << j;
        }
    }
    void clear() {
        for (auto& s : seen) s.clear();
    }

};

template <class Curve>
void check_instance() {
    Counted counted;
    const auto curve = Curve::make(today, counted.list(), act365);
    // Cold: the interpolation grows by one node at each pillar's first
    // trial, and not after.
    curve->discount(1.0);
    counted.expect_trials_allocate_nothing();
    // Warm, after a bump: every trial reuses the storage, and the nodes
    // before the bumped one are not solved again.
    counted.clear();
    counted.quotes.quotes[5]->set_value(0.0261);
    curve->discount(1.0);
    counted.expect_trials_allocate_nothing(5);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(counted.seen[k].size(), 2u) << k;

    const std::size_t before = testing::allocation_count();
    double sum = 0.0;
    for (double t = 0.0; t < 2.9; t += 0.01) sum += curve->discount(t);
    EXPECT_EQ(testing::allocation_count(), before);
    EXPECT_GT(sum, 0.0);
}

TEST(BootstrapAllocations, TrialsAndLookupsAllocateNothing) {
    check_instance<PiecewiseLogLinearDiscount>();
    check_instance<PiecewiseLinearDiscount>();
    check_instance<PiecewiseLinearZero>();
    check_instance<PiecewiseFlatForward>();
    check_instance<PiecewiseLinearForward>();
}

TEST(BootstrapAllocations, LookupsOnGlobalInterpolationsAllocateNothing) {
    Counted counted;
    const auto cubic = PiecewiseCubicZero::make(today, counted.list(), act365);
    const auto convex = PiecewiseConvexMonotoneForward::make(today, counted.list(), act365);
    const auto local = PiecewiseLocalConvexMonotoneForward::make(today, counted.list(), act365);
    for (const YieldTermStructure* curve : {static_cast<const YieldTermStructure*>(cubic.get()),
                                            static_cast<const YieldTermStructure*>(convex.get()),
                                            static_cast<const YieldTermStructure*>(local.get())}) {
        curve->discount(1.0);
        const std::size_t before = testing::allocation_count();
        double sum = 0.0;
        for (double t = 0.0; t < 4.0; t += 0.01) sum += curve->discount(t, true);
        EXPECT_EQ(testing::allocation_count(), before);
        EXPECT_GT(sum, 0.0);
    }
}

}  // namespace
}  // namespace kestrone
