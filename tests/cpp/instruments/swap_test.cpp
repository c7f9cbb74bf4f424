/*
 * Tests the Swap instrument against small engines whose results the test controls.
 * ScriptedSwapEngine runs a test-supplied lambda on its result block and counts its runs, so a
 * test can feed the swap full, partial or mis-sized results and check whether the engine was
 * reached at all. Two further engines each pair one wrong block type with one right one, and
 * NotifyingFlow is a cash flow the test can make notify. The fixture gives each test its own
 * Settings dated 15 January 2024, and the swap reads expiry and invalidation from it.
 */
#include "instruments/swap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "cashflows/simplecashflow.hpp"
#include "null.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

// The fixture's evaluation date; a flow on this date counts as occurred unless reference-date
// events are included.
const Date today(15, 1, 2024);

// Writes whatever the test scripts into its result block and counts its runs.
class ScriptedSwapEngine final : public GenericEngine<SwapArguments, SwapResults> {
  public:
    explicit ScriptedSwapEngine(std::function<void(SwapResults&)> script) : script_(std::move(script)) {}
    void calculate() override {
        // Counted before the script runs, so a count of 0 proves that an expired swap or a refused
        // leg index never reached the engine.
        ++calculations;
        // The script writes straight into the inherited result block, so a test can leave out or
        // shorten any field the swap later reads.
        script_(results_);
    }
    // Exposes the argument block exactly as the swap filled it, so a test can compare it with the
    // swap's own legs and multipliers.
    const SwapArguments& block() const { return arguments_; }
    int calculations = 0;

  private:
    std::function<void(SwapResults&)> script_;
};

// An engine of another argument type, and one of another result type.
struct OtherArguments final : PricingEngineArguments {
    // Validation accepts everything, so the only refusal left is the swap's own check of the
    // argument type.
    void validate() const override {}
};
struct ForeignArgumentsEngine final : GenericEngine<OtherArguments, SwapResults> {
    void calculate() override {}
};
struct ForeignResultsEngine final : GenericEngine<SwapArguments, InstrumentResults> {
    // Gives a plain NPV, so the refusal comes from the result type alone and not from empty
    // results.
    void calculate() override { results_.npv = 1.0; }
};

// A flow that the test can make notify.
class NotifyingFlow final : public CashFlow {
  public:
    explicit NotifyingFlow(Date date) : date_(date) {}
    // observable() is const, which is why the member it returns is mutable.
    Observable& observable() const override { return observable_; }
    Date date() const override { return date_; }
    double amount() const override { return 1.0; }
    // Public so the test can call notify() directly and see whether the swap is invalidated.
    mutable Observable observable_;

  private:
    Date date_;
};

Leg leg_paying_on(std::vector<Date> dates) {
    Leg leg;
    // One flow of 100 per date, so a leg's dates alone decide whether it is live.
    for (Date d : dates) leg.push_back(std::make_shared<SimpleCashFlow>(100.0, d));
    return leg;
}

// Two live legs; the engine gives NPV 3 and per-leg figures from the script.
class SwapTest : public ::testing::Test {
  protected:
    // Each test starts on the fixed date in a Settings object of its own, which the swap observes.
    SwapTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<Swap> two_leg_swap() {
        // Both flows fall after today, so the swap is live; payer() later shows the first leg is
        // paid (-1) and the second received (+1).
        return Swap::from_two_legs(leg_paying_on({Date(15, 7, 2024)}), leg_paying_on({Date(15, 1, 2025)}), settings);
    }
    // A full, consistent block for a two-leg swap, which the test then spoils.
    static void full_results(SwapResults& r) {
        // The NPV 3 equals the sum of the leg NPVs, -1 + 4, and every per-leg vector holds two
        // entries to match the two legs.
        r.instrument.npv = 3.0;
        r.instrument.valuation_date = today;
        r.npv_date_discount = 1.0;
        r.leg_npvs = {-1.0, 4.0};
        r.leg_bps = {-0.1, 0.2};
        r.start_discounts = {0.99, 0.98};
        r.end_discounts = {0.97, 0.96};
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

TEST_F(SwapTest, PayerFlagsBecomeMultipliersAndMustMatchTheLegs) {
    EXPECT_EQ(error_text([&] {
                  // Three flags for two legs; the message gives both counts, payer first.
                  Swap(std::vector<Leg>{leg_paying_on({today + 1}), leg_paying_on({today + 2})}, {true, false, true},
                       settings);
              }),
              "size mismatch between payer (3) and legs (2)");
    const auto swap = two_leg_swap();
    // A true flag becomes the multiplier -1.0 and a false one +1.0.
    EXPECT_EQ(swap->payer(), (std::vector<double>{-1.0, 1.0}));
    const Swap received(std::vector<Leg>{leg_paying_on({today + 1})}, {false}, settings);
    EXPECT_EQ(received.payer(), std::vector<double>{1.0});
}

TEST_F(SwapTest, PerLegFiguresCarryTheEngineResults) {
    const auto swap = two_leg_swap();
    const auto engine = std::make_shared<ScriptedSwapEngine>(full_results);
    swap->set_pricing_engine(engine);
    EXPECT_EQ(swap->npv(), 3.0);
    EXPECT_EQ(swap->valuation_date(), today);
    EXPECT_EQ(swap->leg_npv(0), -1.0);
    EXPECT_EQ(swap->leg_npv(1), 4.0);
    EXPECT_EQ(swap->leg_bps(1), 0.2);
    EXPECT_EQ(swap->start_discount(0), 0.99);
    EXPECT_EQ(swap->end_discount(1), 0.96);
    EXPECT_EQ(swap->npv_date_discount(), 1.0);
    // All the reads above share one valuation: the results stay cached after the first npv().
    EXPECT_EQ(engine->calculations, 1);
    // The engine saw the swap's legs (the same flows) and multipliers.
    EXPECT_EQ(engine->block().legs, swap->legs());
    EXPECT_EQ(engine->block().payer, swap->payer());
}

TEST_F(SwapTest, ALegPastTheLastIsRefusedWithoutValuing) {
    const auto swap = two_leg_swap();
    const auto engine = std::make_shared<ScriptedSwapEngine>(full_results);
    swap->set_pricing_engine(engine);
    // The index is checked against the number of legs before any valuation, so a bad index leaves
    // the engine uncalled and the swap uncalculated.
    EXPECT_EQ(error_text([&] { swap->leg_npv(2); }), "leg #2 doesn't exist!");
    EXPECT_EQ(error_text([&] { swap->leg_bps(7); }), "leg #7 doesn't exist!");
    EXPECT_EQ(error_text([&] { swap->end_discount(2); }), "leg #2 doesn't exist!");
    EXPECT_EQ(engine->calculations, 0);
    EXPECT_FALSE(swap->is_calculated());
}

TEST_F(SwapTest, AbsentAndMisshapenEngineResults) {
    const auto swap = two_leg_swap();
    // An engine that gives no leg NPVs at all: the NPV is there, no leg NPV is.
    auto engine = std::make_shared<ScriptedSwapEngine>([](SwapResults& r) {
        full_results(r);
        // An empty vector reads as "not provided" for every leg, not as a size mismatch, while the
        // NPV still reads.
        r.leg_npvs.clear();
        // null_real marks a single missing entry; entry 0 of the same vector stays readable.
        r.end_discounts[1] = null_real;
        r.npv_date_discount = null_real;
    });
    swap->set_pricing_engine(engine);
    EXPECT_EQ(swap->npv(), 3.0);
    EXPECT_EQ(error_text([&] { swap->leg_npv(0); }), "result not available");
    EXPECT_EQ(error_text([&] { swap->leg_npv(1); }), "result not available");
    EXPECT_EQ(swap->end_discount(0), 0.97);
    EXPECT_EQ(error_text([&] { swap->end_discount(1); }), "result not available");
    EXPECT_EQ(error_text([&] { swap->npv_date_discount(); }), "result not available");

    // One entry for two legs: the valuation fails, leaving nothing readable.
    struct Case {
        // A pointer to member picks which of the four per-leg vectors a case shortens.
        std::vector<double> SwapResults::*sequence;
        const char* message;
    } cases[] = {
        {&SwapResults::leg_npvs, "wrong number of leg NPV returned"},
        {&SwapResults::leg_bps, "wrong number of leg BPS returned"},
        {&SwapResults::start_discounts, "wrong number of leg start discounts returned"},
        {&SwapResults::end_discounts, "wrong number of leg end discounts returned"},
    };
    for (const auto& c : cases) {
        // Each case installs a fresh engine whose script drops the last entry, leaving one entry
        // for two legs.
        swap->set_pricing_engine(std::make_shared<ScriptedSwapEngine>([&c](SwapResults& r) {
            full_results(r);
            (r.*c.sequence).pop_back();
        }));
        EXPECT_EQ(error_text([&] { swap->npv(); }), c.message);
        // The failed valuation leaves the swap uncalculated, so nothing partial is cached.
        EXPECT_FALSE(swap->is_calculated());
        // Reading a leg starts the valuation again and fails with the same message.
        EXPECT_EQ(error_text([&] { swap->leg_npv(0); }), c.message);
    }
}

TEST_F(SwapTest, BlocksOfOtherTypesAreRefused) {
    const auto swap = two_leg_swap();
    swap->set_pricing_engine(std::make_shared<ForeignArgumentsEngine>());
    EXPECT_EQ(error_text([&] { swap->npv(); }), "wrong argument type");
    swap->set_pricing_engine(std::make_shared<ForeignResultsEngine>());
    EXPECT_EQ(error_text([&] { swap->npv(); }), "wrong result type");
    SwapArguments inconsistent;
    inconsistent.legs.resize(2);
    inconsistent.payer = {1.0};
    // Two legs against one multiplier fail the argument block's own validation.
    EXPECT_EQ(error_text([&] { inconsistent.validate(); }), "number of legs and multipliers differ");
}

TEST_F(SwapTest, AnExpiredSwapIsZeroWithoutItsEngine) {
    // Every flow on or before today (a flow today has occurred by default).
    const auto swap = Swap::from_two_legs(leg_paying_on({Date(15, 7, 2023)}), leg_paying_on({today}), settings);
    // Leg 0 paid last July and leg 1 pays today; both count as occurred, so the swap is expired.
    const auto engine = std::make_shared<ScriptedSwapEngine>(full_results);
    swap->set_pricing_engine(engine);
    EXPECT_EQ(swap->npv(), 0.0);
    EXPECT_EQ(swap->error_estimate(), 0.0);
    EXPECT_EQ(error_text([&] { swap->valuation_date(); }), "valuation date not provided");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(swap->leg_npv(i), 0.0);
        EXPECT_EQ(swap->leg_bps(i), 0.0);
        EXPECT_EQ(swap->start_discount(i), 0.0);
        EXPECT_EQ(swap->end_discount(i), 0.0);
    }
    EXPECT_EQ(swap->npv_date_discount(), 0.0);
    // Every figure above came out as 0.0 without the engine running once; only the valuation date
    // is reported absent.
    EXPECT_EQ(engine->calculations, 0);

    // Including today's flows, the second leg is live again.
    settings->set_include_reference_date_events(true);
    // recalculate() forces a fresh valuation, which now sees today's flow as live and reaches the
    // engine.
    swap->recalculate();
    EXPECT_EQ(swap->npv(), 3.0);
    EXPECT_EQ(engine->calculations, 1);

    // No legs, or only empty ones: expired at once, on any date.
    const auto empty = std::make_shared<Swap>(std::vector<Leg>{Leg{}}, std::vector<bool>{true}, settings);
    // A single empty leg has no flow to come, so the swap is expired on any date.
    EXPECT_EQ(empty->npv(), 0.0);
    const auto none = std::make_shared<Swap>(std::vector<Leg>{}, std::vector<bool>{}, settings);
    EXPECT_EQ(none->npv(), 0.0);
    // With no legs at all, the index check still applies before anything else.
    EXPECT_EQ(error_text([&] { none->leg_npv(0); }), "leg #0 doesn't exist!");
}

TEST_F(SwapTest, TheEvaluationDateAndTheFlowsInvalidateACalculatedSwap) {
    const auto flow = std::make_shared<NotifyingFlow>(Date(15, 7, 2024));
    const auto swap = Swap::from_two_legs(Leg{flow}, leg_paying_on({Date(15, 1, 2025)}), settings);
    const auto engine = std::make_shared<ScriptedSwapEngine>(full_results);
    swap->set_pricing_engine(engine);
    const auto watcher = std::make_shared<CountingObserver>();
    // The watcher counts the notifications the swap passes on to its own observers.
    swap->observable().register_observer(watcher);

    swap->npv();
    // A new evaluation date invalidates the calculated swap and notifies once.
    settings->set_evaluation_date(today + 1);
    EXPECT_FALSE(swap->is_calculated());
    EXPECT_EQ(watcher->updates, 1);
    swap->npv();
    // The swap observes its flows, so a flow's notification invalidates it too.
    flow->observable_.notify();
    EXPECT_FALSE(swap->is_calculated());
    EXPECT_EQ(watcher->updates, 2);
    swap->npv();
    // Three npv() calls, each after an invalidation, give three engine runs.
    EXPECT_EQ(engine->calculations, 3);
    // Forced, as by the helpers that own a swap.
    swap->update();
    EXPECT_FALSE(swap->is_calculated());
    EXPECT_EQ(watcher->updates, 3);

    // Without an evaluation date the expiry test fails, and nothing is valued.
    const auto undated = Swap::from_two_legs(Leg{flow}, Leg{}, std::make_shared<Settings>());
    // The same engine is reused; the expiry test throws before it is reached.
    undated->set_pricing_engine(engine);
    EXPECT_EQ(error_text([&] { undated->npv(); }), "no evaluation date set: an event needs a reference date");
}

TEST_F(SwapTest, ArgumentsReuseTheirStorage) {
    const auto swap = two_leg_swap();
    SwapArguments block;
    swap->fill_arguments(block);
    // The address of the legs buffer after the first fill; an equal address after the second shows
    // the storage was reused, not reallocated.
    const Leg* first = block.legs.data();
    swap->fill_arguments(block);
    EXPECT_EQ(block.legs.data(), first);
    EXPECT_EQ(block.legs, swap->legs());
}

}  // namespace
