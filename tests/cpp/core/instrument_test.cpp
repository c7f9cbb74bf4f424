/*
 * Checks Instrument's lazy valuation. An instrument asks its engine to compute only when its
 * cached results are stale, then caches the outcome. A failure is recorded without overwriting the
 * previous results, and a change arriving through the engine is passed on to the instrument's
 * observers. The test types model the protocol: setup_arguments fills the engine's argument block,
 * validate checks it, calculate writes the result block, and fetch_results reads it back through
 * base(), the InstrumentResults part every block must have. EngineControls lets each test count
 * calculations, inject a failure or run code in the middle of one, and its quote is the observed
 * input whose changes make the cache stale.
 */
#include "instrument.hpp"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "event.hpp"
#include "pricingengine.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace {

using kestrone::AdditionalResults;
using kestrone::Date;
using kestrone::GenericEngine;
using kestrone::Instrument;
using kestrone::InstrumentResults;
using kestrone::null_real;
using kestrone::PricingEngine;
using kestrone::PricingEngineArguments;
using kestrone::PricingEngineResults;
using kestrone::Settings;
using kestrone::SimpleQuote;
using kestrone::testing::error_text;

const Date today(15, 3, 2024);

// Arguments of a position: how many units it holds.
struct UnitArguments final : PricingEngineArguments {
    // null_real marks the quantity as not filled in, and validate refuses a block left that way.
    double quantity = null_real;
    void validate() const override { KS_REQUIRE(quantity != null_real, "quantity not set"); }
};

// Arguments of a scaled position: contain those of the position it scales.
struct ScaledArguments final : PricingEngineArguments {
    // The embedded UnitArguments is what lets Position::fill write the underlying's part of a
    // scaled block.
    UnitArguments unit;
    double scale = null_real;
    void validate() const override {
        // The embedded part is checked first, so an unfilled quantity is reported before an unset
        // scale.
        unit.validate();
        KS_REQUIRE(scale != null_real, "scale not set");
    }
};

struct ScaledResults final : PricingEngineResults {
    InstrumentResults instrument;
    double unscaled = null_real;
    // Clears both the base part and the extra field back to their unset values.
    void reset() override {
        instrument.reset();
        unscaled = null_real;
    }
    // Points at the embedded InstrumentResults, which is where the instrument finds npv and the
    // other common results.
    const InstrumentResults* base() const override { return &instrument; }
};

// A result block that breaks the rule that every block has base results.
struct BaselessResults final : PricingEngineResults {
    void reset() override {}
    // A null base makes the instrument fail with "no results returned from pricing engine", as the
    // last refused-block case expects.
    const InstrumentResults* base() const override { return nullptr; }
};

// What every test engine shares: a unit price read from an observed quote, a
// count of its calculations, and ways to fail or to act during one.
struct EngineControls {
    // The engine is passed by reference because its observer is registered on the quote; a
    // set_value on the quote then reaches the engine and every instrument using it.
    explicit EngineControls(PricingEngine& engine, double price) : quote(std::make_shared<SimpleQuote>(price)) {
        quote->observable().register_observer(engine.observer());
    }
    std::shared_ptr<SimpleQuote> quote;
    int calculations = 0;
    std::optional<std::string> failure;
    std::function<void(int)> during;  // given the number of the calculation

    // The count comes first, then during, then the injected failure, so failed and interrupted
    // runs are still counted and during sees the instrument mid-calculation.
    double price() {
        ++calculations;
        // during gets the 1-based number of this calculation, letting a test act only on, say, the
        // first run.
        if (during) during(calculations);
        if (failure) KS_FAIL("{}", *failure);
        return quote->value();
    }
};

// Values a position at quantity times price, stamped with the valuation date
// and the price as an additional result.
template <class Results>
class UnitEngine final : public GenericEngine<UnitArguments, Results> {
  public:
    // The member controls is built from *this, which is valid because the engine's base part is
    // already constructed when members are initialized.
    explicit UnitEngine(double price) : controls(*this, price) {}
    void calculate() override {
        const double price = controls.price();
        // Only an InstrumentResults block is written; with any other Results the engine leaves its
        // block as reset. That is how the silent engine in AbsentResultsGiveTheirAccessorsMessages
        // yields no npv.
        if constexpr (std::is_same_v<Results, InstrumentResults>) {
            this->results_.npv = this->arguments_.quantity * price;
            this->results_.valuation_date = today;
            // The price is stored through a shared pointer to a const std::any, so instruments
            // that read these results point at the same object, as
            // OneEngineValuesTwoInstrumentsInTurn checks.
            this->results_.additional_results["price"] = std::make_shared<const std::any>(price);
        }
    }
    // Exposes the engine's own result block, so a test can see what its last calculation wrote.
    const InstrumentResults& block() const { return this->results_; }
    EngineControls controls;
};
using QuoteEngine = UnitEngine<InstrumentResults>;

template <class Results>
class ScaledEngine final : public GenericEngine<ScaledArguments, Results> {
  public:
    explicit ScaledEngine(double price) : controls(*this, price) {}
    void calculate() override {
        // The price is read, and counted, whatever the Results type, so a run that later fails on
        // the result type still counts as one calculation.
        const double unscaled = this->arguments_.unit.quantity * controls.price();
        if constexpr (std::is_same_v<Results, ScaledResults>) {
            this->results_.unscaled = unscaled;
            this->results_.instrument.npv = this->arguments_.scale * unscaled;
        } else {
            this->results_.npv = this->arguments_.scale * unscaled;
        }
    }
    EngineControls controls;
};

// Holds some units; expires when its expiry test says so (live by default).
class Position final : public Instrument {
  public:
    explicit Position(double quantity) : quantity_(quantity) {}

    // Replacing this function changes is_expired without touching any other state.
    std::function<bool()> expiry = [] { return false; };
    bool is_expired() const override { return expiry(); }
    void setup_arguments(PricingEngineArguments& arguments) const override {
        // argument_block throws "wrong argument type" unless the block is a UnitArguments; a
        // ScaledArguments block is refused even though it contains one.
        fill(kestrone::argument_block<UnitArguments>(arguments));
    }
    // The part of any block that holds a position's arguments.
    void fill(UnitArguments& arguments) const { arguments.quantity = quantity_; }

  private:
    // null_real here yields an instrument whose arguments fail validation.
    double quantity_;
};

// Scales an underlying position; its block contains the position's, which the
// position fills itself.
class ScaledPosition final : public Instrument {
  public:
    ScaledPosition(std::shared_ptr<Position> underlying, double scale)
        : underlying_(std::move(underlying)), scale_(scale) {}

    bool expired = false;
    bool is_expired() const override { return expired; }
    void setup_arguments(PricingEngineArguments& arguments) const override {
        ScaledArguments& block = kestrone::argument_block<ScaledArguments>(arguments);
        // The underlying writes its own part of the block, and the scaled position adds only the
        // scale.
        underlying_->fill(block.unit);
        block.scale = scale_;
    }
    void fetch_results(const PricingEngineResults& results) const override {
        const ScaledResults& block = kestrone::result_block<ScaledResults>(results);
        // A null unscaled value becomes an empty optional, and the base part is then handed to
        // Instrument::fetch_results for npv and the rest.
        unscaled_ = kestrone::optional_from_null(block.unscaled);
        Instrument::fetch_results(block);
    }
    std::optional<double> unscaled() const {
        // calculate runs first, so unscaled_ is as fresh as the base accessors' results.
        calculate();
        return unscaled_;
    }

  private:
    // An expired scaled position reports unscaled 0 next to the base's fixed expired values.
    void setup_expired() const override {
        Instrument::setup_expired();
        unscaled_ = 0.0;
    }
    std::shared_ptr<Position> underlying_;
    double scale_;
    // mutable because the const hooks fetch_results and setup_expired must store it.
    mutable std::optional<double> unscaled_;
};

// Fills no block at all: a type meant to value itself.
class Unpriceable final : public Instrument {
  public:
    // Without a setup_arguments override, the base version runs and refuses every block with
    // "wrong argument type" raised in library/instrument.cpp.
    bool is_expired() const override { return false; }
};

using Dependant = kestrone::testing::CountingObserver;

struct Fixture {
    // The dependant observes the position, so its update count tracks every notification the
    // position sends.
    Fixture() {
        position->set_pricing_engine(engine);
        position->observable().register_observer(dependant);
    }
    std::shared_ptr<QuoteEngine> engine = std::make_shared<QuoteEngine>(5.0);
    std::shared_ptr<Position> position = std::make_shared<Position>(2.0);
    std::shared_ptr<Dependant> dependant = std::make_shared<Dependant>();
};

TEST(Instrument, FlagsMoveAsEachEventSays) {
    Fixture f;
    auto other_engine = std::make_shared<QuoteEngine>(7.0);
    struct Step {
        const char* event;
        std::function<void()> action;
        bool calculated;
        bool failed;
        int notifications;  // by this step
        int calculations;   // of the engine, by this step
    };
    // Swallows an expected error so that a step can fail without stopping the walk.
    auto attempt = [](const std::function<void()>& a) { (void)error_text(a); };
    // The steps run in order on one fixture, and the counts are cumulative, so each step's effect
    // is its difference from the row before. Setting an engine, even the same one, notifies and
    // makes the position stale. set_pricing_engine_quietly makes it stale without notifying.
    // recalculate notifies every time, even when the run then fails.
    const std::vector<Step> steps = {
        {"new", [] {}, false, false, 0, 0},
        {"valuation that succeeds", [&] { f.position->calculate(); }, true, false, 0, 1},
        {"cached query", [&] { f.position->npv(); }, true, false, 0, 1},
        {"change under the engine", [&] { f.engine->controls.quote->set_value(6.0); }, false, false, 1, 1},
        {"valuation that fails",
         [&] {
             // The failed run leaves calculated false and failed true; the quote change after it
             // clears failed, and the next query runs the engine again.
             f.engine->controls.failure = "engine down";
             attempt([&] { f.position->calculate(); });
         },
         false, true, 1, 2},
        {"change while failed", [&] { f.engine->controls.quote->set_value(5.0); }, false, false, 2, 2},
        {"failing again", [&] { attempt([&] { f.position->npv(); }); }, false, true, 2, 3},
        {"same engine set again", [&] { f.position->set_pricing_engine(f.engine); }, false, false, 3, 3},
        {"recovered valuation",
         [&] {
             // Clearing the failure lets the same engine succeed, bringing calculated back to true
             // and failed to false.
             f.engine->controls.failure.reset();
             f.position->npv();
         },
         true, false, 3, 4},
        {"engine set quietly", [&] { f.position->set_pricing_engine_quietly(other_engine); }, false, false, 3, 4},
        {"recalculation on the new engine", [&] { f.position->recalculate(); }, true, false, 4, 4},
        {"recalculation of a calculated one", [&] { f.position->recalculate(); }, true, false, 5, 4},
        {"engine detached", [&] { f.position->set_pricing_engine(nullptr); }, false, false, 6, 4},
        {"recalculation that fails", [&] { attempt([&] { f.position->recalculate(); }); }, false, true, 7, 4},
        {"expired valuation",
         [&] {
             // Once expired, the position takes fixed values without calling any engine, so
             // neither engine's count moves.
             f.position->expiry = [] { return true; };
             f.position->calculate();
         },
         true, false, 7, 4},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(f.position->is_calculated(), s.calculated) << s.event;
        EXPECT_EQ(f.position->has_failed(), s.failed) << s.event;
        EXPECT_EQ(f.dependant->updates, s.notifications) << s.event;
        EXPECT_EQ(f.engine->controls.calculations, s.calculations) << s.event;
    }
    // other_engine ran for the two recalculations made while it was set; the failing one had no
    // engine at all.
    EXPECT_EQ(other_engine->controls.calculations, 2);
}

TEST(Instrument, ChangeDuringTheValuationLeavesItStale) {
    Fixture f;
    bool calculated_during_run = false;
    // during sees the position already marked calculated, and a change from inside the first run
    // makes it stale again. The result is returned but not kept as fresh.
    f.engine->controls.during = [&](int n) {
        calculated_during_run = f.position->is_calculated();
        if (n == 1) f.engine->controls.quote->set_value(6.0);
    };
    // The run reads the price after the change: 2 units at 6.
    EXPECT_EQ(f.position->npv(), 12.0);
    EXPECT_TRUE(calculated_during_run);
    EXPECT_FALSE(f.position->is_calculated());
    EXPECT_EQ(f.dependant->updates, 1);
    // The second query runs the engine again, giving two calculations, and this time the result
    // stays fresh.
    EXPECT_EQ(f.position->npv(), 12.0);
    EXPECT_EQ(f.engine->controls.calculations, 2);
    EXPECT_TRUE(f.position->is_calculated());
}

TEST(Instrument, FailedValuationKeepsItsRecordButNoAccessorReadsIt) {
    Fixture f;
    EXPECT_EQ(f.position->npv(), 10.0);
    f.engine->controls.quote->set_value(6.0);
    f.engine->controls.failure = "curve gone";
    // The failure left the position stale, so each accessor starts a new run: one success plus
    // four failures makes five calculations.
    const std::vector<std::function<void()>> accessors = {
        [&] { f.position->npv(); },
        [&] { f.position->error_estimate(); },
        [&] { f.position->valuation_date(); },
        [&] { f.position->additional_results(); },
    };
    for (const auto& accessor : accessors) {
        EXPECT_EQ(error_text(accessor), "curve gone");
        EXPECT_FALSE(f.position->is_calculated());
        EXPECT_TRUE(f.position->has_failed());
    }
    EXPECT_EQ(f.engine->controls.calculations, 5);
    // Neither reset before the run nor restored after it.
    EXPECT_EQ(f.position->results().npv, 10.0);

    f.engine->controls.failure.reset();
    // The recovered run reads the new price: 2 units at 6.
    EXPECT_EQ(f.position->npv(), 12.0);
    EXPECT_FALSE(f.position->has_failed());
}

TEST(Instrument, AbsentResultsGiveTheirAccessorsMessages) {
    Fixture f;
    // The engine gives no error estimate.
    EXPECT_EQ(f.position->npv(), 10.0);
    EXPECT_EQ(f.position->valuation_date(), today);
    // QuoteEngine never writes an error estimate, so the field stays unset and its accessor
    // throws.
    EXPECT_EQ(error_text([&] { f.position->error_estimate(); }), "error estimate not provided");
    EXPECT_FALSE(f.position->results().error_estimate.has_value());

    // An engine that writes nothing into the base results.
    auto silent = std::make_shared<UnitEngine<ScaledResults>>(5.0);
    f.position->set_pricing_engine(silent);
    EXPECT_EQ(error_text([&] { f.position->npv(); }), "NPV not provided");
    EXPECT_EQ(error_text([&] { f.position->valuation_date(); }), "valuation date not provided");
    EXPECT_TRUE(f.position->is_calculated());
    try {
        f.position->npv();
    } catch (const kestrone::KestroneError& e) {
        // The missing-result errors are raised in library/instrument.cpp, not in this file.
        EXPECT_EQ(std::string(e.file()), "library/instrument.cpp");
    }
}

TEST(Instrument, ExpiredInstrumentTakesFixedValuesWithoutAnEngine) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    auto position = std::make_shared<Position>(2.0);
    const Date maturity = today + 1;
    // Expiry means the maturity has occurred by this Settings' evaluation date, one day after
    // today.
    position->expiry = [&] { return kestrone::event_has_occurred(maturity, *settings); };
    // Registering on the evaluation-date observable makes a date change mark the position stale.
    settings->evaluation_date_observable().register_observer(position->observer());
    auto dependant = std::make_shared<Dependant>();
    position->observable().register_observer(dependant);

    // Live without an engine: a failure, and not calculated.
    EXPECT_EQ(error_text([&] { position->npv(); }), "null pricing engine");
    EXPECT_FALSE(position->is_calculated());
    EXPECT_TRUE(position->has_failed());

    // Valued once by an engine, so that there are results to replace.
    auto engine = std::make_shared<QuoteEngine>(5.0);
    position->set_pricing_engine(engine);
    EXPECT_EQ(position->npv(), 10.0);
    EXPECT_EQ(position->additional_results().size(), 1u);

    // Expired (the frozen flag plays no part on this path), engine detached.
    position->set_pricing_engine(nullptr);
    // Moving the evaluation date to maturity makes the expiry test true.
    settings->set_evaluation_date(maturity);
    const int notifications = dependant->updates;
    position->set_frozen(true);
    position->calculate();
    EXPECT_TRUE(position->is_calculated());
    EXPECT_FALSE(position->has_failed());
    // The expired values are npv and error estimate 0, no valuation date and emptied additional
    // results, all without an engine.
    EXPECT_EQ(position->npv(), 0.0);
    EXPECT_EQ(position->error_estimate(), 0.0);
    EXPECT_EQ(error_text([&] { position->valuation_date(); }), "valuation date not provided");
    EXPECT_TRUE(position->additional_results().empty());
    // Calculating into the expired state notifies no observer.
    EXPECT_EQ(dependant->updates, notifications);
    // The engine's count stays at its one earlier run.
    EXPECT_EQ(engine->controls.calculations, 1);
}

TEST(Instrument, FailingExpiryTestChangesNoFlag) {
    auto settings = std::make_shared<Settings>();  // no evaluation date
    Fixture f;
    // event_has_occurred throws without an evaluation date, so is_expired throws before the engine
    // can be reached.
    f.position->expiry = [&] { return kestrone::event_has_occurred(today, *settings); };
    // From a fresh state, then from a failed one.
    for (int round = 0; round < 2; ++round) {
        const bool failed = f.position->has_failed();
        try {
            f.position->npv();
            FAIL() << "the expiry test needs an evaluation date";
        } catch (const kestrone::KestroneError& e) {
            EXPECT_EQ(e.message(), "no evaluation date set: an event needs a reference date");
            EXPECT_EQ(std::string(e.file()), "library/event.cpp");
        }
        EXPECT_FALSE(f.position->is_calculated());
        // has_failed keeps its earlier value: false in the first round, and true in the second
        // after the engine failure below set it.
        EXPECT_EQ(f.position->has_failed(), failed);
        EXPECT_EQ(f.engine->controls.calculations, 0);
        EXPECT_EQ(f.dependant->updates, 0);

        f.position->expiry = [] { return false; };
        f.engine->controls.failure = "engine down";
        EXPECT_EQ(error_text([&] { f.position->npv(); }), "engine down");
        // Resetting the count and restoring the throwing expiry test starts the second round from
        // a failed state.
        f.engine->controls.calculations = 0;
        f.position->expiry = [&] { return kestrone::event_has_occurred(today, *settings); };
    }
}

TEST(Instrument, OneEngineValuesTwoInstrumentsInTurn) {
    auto engine = std::make_shared<QuoteEngine>(5.0);
    auto first = std::make_shared<Position>(2.0);
    auto second = std::make_shared<Position>(3.0);
    first->set_pricing_engine(engine);
    second->set_pricing_engine(engine);

    EXPECT_EQ(first->npv(), 10.0);
    EXPECT_EQ(second->npv(), 15.0);
    // The engine's block holds only the last valuation, the second position's. The first keeps its
    // cached 10 without rerunning, as the count of two shows.
    EXPECT_EQ(engine->block().npv, 15.0);
    EXPECT_EQ(first->npv(), 10.0);
    EXPECT_EQ(engine->controls.calculations, 2);

    // The additional results are shared with the engine's block, not copied,
    // and are read back by their type.
    const AdditionalResults& copied = second->additional_results();
    EXPECT_EQ(copied.at("price").get(), engine->block().additional_results.at("price").get());
    ASSERT_NE(kestrone::additional_result<double>(copied, "price"), nullptr);
    EXPECT_EQ(*kestrone::additional_result<double>(copied, "price"), 5.0);
    // additional_result returns null for a value stored with another type and for a missing key.
    EXPECT_EQ(kestrone::additional_result<std::vector<double>>(copied, "price"), nullptr);
    EXPECT_EQ(kestrone::additional_result<double>(copied, "strike"), nullptr);

    // A change under the engine reaches both.
    engine->controls.quote->set_value(4.0);
    EXPECT_FALSE(first->is_calculated());
    EXPECT_FALSE(second->is_calculated());
    EXPECT_EQ(first->npv(), 8.0);
    EXPECT_EQ(second->npv(), 12.0);
}

TEST(Instrument, ComposedBlockIsFilledPartByPartByEachHook) {
    auto underlying = std::make_shared<Position>(2.0);
    auto scaled = std::make_shared<ScaledPosition>(underlying, 1.5);
    scaled->set_pricing_engine(std::make_shared<ScaledEngine<ScaledResults>>(4.0));
    // 2 units at price 4 give unscaled 8, and scale 1.5 turns that into npv 12.
    EXPECT_EQ(scaled->unscaled(), 8.0);
    EXPECT_EQ(scaled->npv(), 12.0);

    scaled->expired = true;
    // recalculate forces a new run, which now takes the expired path and sets both results to 0.
    scaled->recalculate();
    EXPECT_EQ(scaled->unscaled(), 0.0);
    EXPECT_EQ(scaled->npv(), 0.0);
}

TEST(Instrument, BlocksOfAnotherTypeAreRefused) {
    auto position = std::make_shared<Position>(2.0);
    auto scaled = std::make_shared<ScaledPosition>(position, 1.5);
    auto unfilled = std::make_shared<Position>(null_real);
    auto unpriceable = std::make_shared<Unpriceable>();
    auto scaled_engine = std::make_shared<ScaledEngine<ScaledResults>>(1.0);
    auto unit_engine = std::make_shared<QuoteEngine>(1.0);
    auto base_only_engine = std::make_shared<ScaledEngine<InstrumentResults>>(1.0);
    auto baseless_engine = std::make_shared<UnitEngine<BaselessResults>>(1.0);
    // Errors raised by argument_block, result_block and this file's validate functions carry this
    // file's name; the base Instrument's own checks carry library/instrument.cpp.
    const char* const here = "tests/cpp/core/instrument_test.cpp";
    struct Case {
        const char* what;
        std::shared_ptr<Instrument> instrument;
        std::shared_ptr<PricingEngine> engine;
        EngineControls* controls;
        std::string message;
        const char* file;
        bool calculates;  // the engine's calculation runs before the failure
    } cases[] = {
        // Containing the position's block does not make it the position's.
        {"position on a scaled block", position, scaled_engine, &scaled_engine->controls, "wrong argument type",
         here, false},
        {"scaled position on a unit block", scaled, unit_engine, &unit_engine->controls, "wrong argument type", here,
         false},
        {"no block is accepted", unpriceable, unit_engine, &unit_engine->controls, "wrong argument type",
         "library/instrument.cpp", false},
        {"unfilled arguments", unfilled, unit_engine, &unit_engine->controls, "quantity not set", here, false},
        {"base results only", scaled, base_only_engine, &base_only_engine->controls, "wrong result type", here, true},
        {"results without base", position, baseless_engine, &baseless_engine->controls,
         "no results returned from pricing engine", "library/instrument.cpp", true},
    };
    // Instruments and engines are reused across cases, so each case sets its engine again and
    // zeroes the count to stand alone.
    for (const Case& c : cases) {
        c.instrument->set_pricing_engine(c.engine);
        c.controls->calculations = 0;
        try {
            c.instrument->npv();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const kestrone::KestroneError& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
            EXPECT_EQ(std::string(e.file()), c.file) << c.what;
        }
        // After any of these errors the position is stale and failed, and is_held is false, so the
        // engine is free for the next case.
        EXPECT_FALSE(c.instrument->is_calculated()) << c.what;
        EXPECT_TRUE(c.instrument->has_failed()) << c.what;
        EXPECT_FALSE(c.engine->is_held()) << c.what;
        EXPECT_EQ(c.controls->calculations, c.calculates ? 1 : 0) << c.what;
    }
}

TEST(Instrument, NestedValuationThroughAHeldEngineStops) {
    Fixture f;
    auto inner = std::make_shared<Position>(3.0);
    inner->set_pricing_engine(f.engine);
    // The inner position uses the same engine, so valuing it inside the outer run finds that
    // engine held and stops.
    f.engine->controls.during = [&](int) { inner->npv(); };
    EXPECT_EQ(error_text([&] { f.position->npv(); }),
              "<stop: pricing engine already in use: a nested valuation reached it>");
    // The stop unwinds through both valuations and leaves the engine released.
    EXPECT_FALSE(f.engine->is_held());
    EXPECT_FALSE(f.position->is_calculated());
    EXPECT_TRUE(inner->has_failed());
    EXPECT_EQ(f.engine->controls.calculations, 1);  // the inner run never calculated

    // Through another engine, put on quietly inside the run (as an engine does
    // with the instrument it values), the nested valuation is sound and tells
    // nobody.
    auto inner_engine = std::make_shared<QuoteEngine>(7.0);
    auto inner_dependant = std::make_shared<Dependant>();
    inner->observable().register_observer(inner_dependant);
    double inner_npv = 0.0;
    f.engine->controls.during = [&](int) {
        inner->set_pricing_engine_quietly(inner_engine);
        inner_npv = inner->npv();
    };
    // The outer run gives 2 units at 5, which is 10; the inner one gives 3 units at 7, which is
    // 21.
    EXPECT_EQ(f.position->npv(), 10.0);
    EXPECT_EQ(inner_npv, 21.0);
    EXPECT_TRUE(f.position->is_calculated());
    // The quiet engine change and the nested valuation notify neither dependant.
    EXPECT_EQ(inner_dependant->updates, 0);
    EXPECT_EQ(f.dependant->updates, 0);
}

TEST(Instrument, DetachedEngineAndDroppedInstrumentAreNoLongerReached) {
    Fixture f;
    EXPECT_EQ(f.position->npv(), 10.0);
    f.position->set_pricing_engine(nullptr);
    const int notifications = f.dependant->updates;
    // Detaching removes the position's registration with the engine, so later quote changes reach
    // no one.
    EXPECT_EQ(f.engine->observable().observer_count(), 0u);
    f.engine->controls.quote->set_value(6.0);
    EXPECT_EQ(f.dependant->updates, notifications);

    // An observer of the instrument drops the last reference to it while it
    // is being told of a change; the change still runs to its end.
    auto engine = std::make_shared<QuoteEngine>(5.0);
    auto position = std::make_shared<Position>(2.0);
    position->set_pricing_engine(engine);
    auto dependant = std::make_shared<Dependant>();
    position->observable().register_observer(dependant);
    // The dependant drops the last reference to the position during its first update.
    dependant->action = [&] { position.reset(); };
    engine->controls.quote->set_value(6.0);
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(dependant->updates, 1);
    // The destroyed position took its registration with the engine along with it, so the next
    // change notifies no one.
    EXPECT_EQ(engine->observable().observer_count(), 0u);
    engine->controls.quote->set_value(7.0);
    EXPECT_EQ(dependant->updates, 1);
}

TEST(Instrument, ObserverMayDropTheInstrumentWhileItsEngineIsSet) {
    // The instrument tells its observers of the new engine itself; the one
    // holding the last reference lets go, and the call still ends cleanly
    // (a caller working through a plain pointer holds none).
    auto engine = std::make_shared<QuoteEngine>(5.0);
    auto position = std::make_shared<Position>(2.0);
    auto dependant = std::make_shared<Dependant>();
    position->observable().register_observer(dependant);
    dependant->action = [&] { position.reset(); };
    Position* const raw = position.get();
    // The call is made through raw, which keeps nothing alive, so the position is destroyed while
    // this call is still running.
    raw->set_pricing_engine(engine);
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(dependant->updates, 1);
    // The registration the position had just made with the engine went away with it.
    EXPECT_EQ(engine->observable().observer_count(), 0u);
}

}  // namespace
