// The iterative run on a plain test curve that the tests drive directly (no
// lazy step), so that its accuracy, its reference date and its self link
// can be made to fail.

#include "termstructures/iterativebootstrap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/interpolations/flat.hpp"
#include "math/interpolations/cubic.hpp"
#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/bootstraptraits.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CallLog;
using testing::DepositLikeHelper;
using testing::error_text;
using testing::flat_deposit_quote;
using testing::Quotes;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

template <class Traits, class Interpolator>
class TestCurve final : public YieldTermStructure,
                        public std::enable_shared_from_this<TestCurve<Traits, Interpolator>> {
  public:
    using helper_type = RateHelper;
    using interpolator_type = Interpolator;

    explicit TestCurve(std::vector<std::shared_ptr<RateHelper>> helpers)
        : YieldTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)),
          helpers_(std::move(helpers)) {}

    Date max_date() const override { return nodes_.max_date() ? *nodes_.max_date() : TermStructure::reference_date(); }
    double discount_impl(double t) const override {
        if (!nodes_.has_interpolation()) detail::fail_no_interpolation();
        return Traits::discount_impl(nodes_.interpolation(), t);
    }

    // What the run reads.
    const std::vector<std::shared_ptr<RateHelper>>& helpers() const { return helpers_; }
    double accuracy() const { return accuracy_; }
    Date reference_date() const {
        KS_REQUIRE(!reference_fails, "no evaluation date set: a moving term structure needs one");
        return TermStructure::reference_date();
    }
    std::shared_ptr<YieldTermStructure> upgrade_self() const {
        KS_REQUIRE(!dropped, "curve dropped before bootstrap");
        return std::const_pointer_cast<TestCurve>(this->shared_from_this());
    }
    InterpolatedCurve<Interpolator>& nodes(BootstrapAccess) const { return nodes_; }

    void run(const IterativeBootstrapOptions& options = {}) const {
        IterativeBootstrap::calculate<Traits>(*this, options);
    }
    const InterpolatedCurve<Interpolator>& record() const { return nodes_; }

    std::vector<std::shared_ptr<RateHelper>> helpers_;
    double accuracy_ = 1e-12;
    bool reference_fails = false;
    bool dropped = false;

  private:
    mutable InterpolatedCurve<Interpolator> nodes_;
};

template <class Traits, class Interpolator>
std::shared_ptr<TestCurve<Traits, Interpolator>> make_curve(std::vector<std::shared_ptr<RateHelper>> helpers) {
    return std::make_shared<TestCurve<Traits, Interpolator>>(std::move(helpers));
}

// Spot deposits off a flat 3% curve ending after the given numbers of days,
// with ids 1, 2, ... in that order.
struct Strip {
    Quotes quotes;
    std::vector<std::shared_ptr<DepositLikeHelper>> helpers;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

    explicit Strip(std::vector<int> days, double rate = 0.03) {
        int id = 0;
        for (int d : days)
            helpers.push_back(DepositLikeHelper::make(quotes.add(flat_deposit_quote(rate, today, today + d)), today,
                                                      today + d, Date(), ++id, log));
    }
    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }
};

using LogLinearDiscountCurve = TestCurve<Discount, LogLinear>;
using LinearZeroCurve = TestCurve<ZeroYield, Linear>;

TEST(IterativeBootstrap, ChecksInOrderAndLeavesTheRecordAsTheFailingStepSays) {
    // Each row adds its fault to all the faults of the rows below it; the
    // first check that fails reports, and only faults after the node set-up
    // leave the record (valid from an earlier run) not valid.
    enum Fault { reference, expired, duplicate, relevant, dropped, empty_quote, unset_quote, accuracy };
    struct Case {
        Fault first;
        std::string message;
        bool after_node_setup;
    } cases[] = {
        {reference, "no evaluation date set: a moving term structure needs one", false},
        {expired, "all instruments expired", false},
        {duplicate, "more than one instrument with pillar 2025-04-02", false},
        {relevant,
         "instrument with pillar 2025-09-29 has latest-relevant date 2025-07-01 before or equal to a previous "
         "instrument's (2025-07-01)",
         false},
        {dropped, "curve dropped before bootstrap", true},
        {empty_quote, "empty Handle cannot be dereferenced", true},
        {unset_quote, "invalid SimpleQuote", true},
        {accuracy, "invalid bootstrap accuracy", true},
    };
    // Before everything: the helpers themselves (the curves refuse an empty
    // list already when they are built).
    const auto empty = make_curve<Discount, LogLinear>({});
    empty->reference_fails = true;
    EXPECT_EQ(error_text([&] { empty->run(); }), "no bootstrap helpers given");

    for (const Case& c : cases) {
        Strip strip({90, 180, 365});
        auto curve = make_curve<Discount, LogLinear>(strip.list());
        curve->run();
        ASSERT_TRUE(curve->record().valid());
        const std::vector<Date> old_dates = curve->record().dates();

        const auto on = [&](Fault f) { return f >= c.first; };
        curve->reference_fails = on(reference);
        if (on(duplicate)) strip.helpers[1]->mutable_base().set_pillar_date(today + 90);
        if (on(relevant)) {
            // Equal to the latest date so far: the check is strict.
            strip.helpers[2]->mutable_base().set_pillar_date(today + 270);
            strip.helpers[2]->mutable_base().set_latest_relevant_date(today + 180);
        }
        curve->dropped = on(dropped);
        if (on(empty_quote)) strip.quotes.handles[1].link_to(nullptr);
        if (on(unset_quote)) strip.quotes.handles[2].link_to(std::make_shared<SimpleQuote>());
        if (on(accuracy)) curve->accuracy_ = 0.0;
        // Expiry hides the pillar faults of the rows below it: it is shown
        // with the faults that come after the node dates only.
        if (c.first == expired) {
            for (auto& h : strip.helpers) h->mutable_base().set_pillar_date(today);
            strip.helpers[0]->mutable_base().set_pillar_date(today - 10);
        }

        EXPECT_EQ(error_text([&] { curve->run(); }), c.message) << c.message;
        EXPECT_EQ(curve->record().valid(), !c.after_node_setup) << c.message;
        if (!c.after_node_setup) {
            EXPECT_EQ(curve->record().dates(), old_dates) << c.message;
        }
    }
}

TEST(IterativeBootstrap, ExpiredHelpersTakeNoPartAndGetNoLink) {
    Strip strip({90, 180});
    // A pillar on the first node date is expired, not a duplicate of it.
    auto expired = DepositLikeHelper::make(QuoteHandle(std::make_shared<SimpleQuote>(0.5)), today - 30, today);
    auto list = strip.list();
    list.push_back(expired);
    auto curve = make_curve<Discount, LogLinear>(list);
    curve->run();
    EXPECT_EQ(curve->record().dates(), (std::vector<Date>{today, today + 90, today + 180}));
    EXPECT_EQ(curve->record().max_date(), today + 180);
    EXPECT_EQ(error_text([&] { expired->term_structure(); }),
              "term structure not set to this instance of bootstrap helper");
    EXPECT_EQ(strip.helpers[0]->term_structure(), curve);

    // Failing after the set-up: the new grid and maximum date stay, the
    // nodes are not valid, and the helpers before the failing one are
    // linked. With a curve accuracy of zero the run fails after linking.
    curve->accuracy_ = 0.0;
    Strip other({30, 400});
    curve->helpers_ = other.list();
    EXPECT_EQ(error_text([&] { curve->run(); }), "invalid bootstrap accuracy");
    EXPECT_FALSE(curve->record().valid());
    EXPECT_EQ(curve->record().dates(), (std::vector<Date>{today, today + 30, today + 400}));
    EXPECT_EQ(curve->record().max_date(), today + 400);
    EXPECT_EQ(other.helpers[1]->term_structure(), curve);
}

TEST(IterativeBootstrap, WideningMovesEachEndAwayFromZero) {
    IterativeBootstrapOptions options;
    struct Case {
        double low, high, wider_low, wider_high;
    } cases[] = {{-1, 1, -2, 2}, {-2, 2, -4, 4}, {0.01, 0.02, 0.005, 0.04}, {-0.5, -0.1, -1.0, -0.05}};
    for (const Case& c : cases) {
        double low = c.low, high = c.high;
        IterativeBootstrap::widen(low, high, options);
        EXPECT_EQ(low, c.wider_low);
        EXPECT_EQ(high, c.wider_high);
    }
    options.min_factor = 1.5;
    options.max_factor = 4.0;
    double low = 0.75, high = 0.5;
    IterativeBootstrap::widen(low, high, options);
    EXPECT_EQ(low, 0.5);
    EXPECT_EQ(high, 2.0);
}

TEST(IterativeBootstrap, FailedAttemptsWidenTheBracketThenReportTheLastReason) {
    // A helper that never matches: every attempt's bracket is not a bracket.
    // The solver looks at both ends first, which the helper records (the
    // zero rate at its pillar is the trial value).
    Strip strip({365});
    std::vector<double> trials;
    strip.helpers[0]->pricer = [&](const YieldTermStructure& c) {
        trials.push_back(-std::log(c.discount(1.0)));
        return 1.0 + strip.quotes.quotes[0]->value();
    };
    auto curve = make_curve<ZeroYield, Linear>(strip.list());
    IterativeBootstrapOptions options;
    options.min_value = -1.0;
    options.max_value = 1.0;
    options.max_attempts = 3;
    EXPECT_EQ(error_text([&] { curve->run(options); }),
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed: f[-4, 4] -> [-1, -1]");
    ASSERT_EQ(trials.size(), 6u);
    const std::vector<double> ends{-1, 1, -2, 2, -4, 4};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(trials[i], ends[i], 1e-14);

    // A bracket that does not contain the root at first does after widening.
    Strip flat({365});
    auto discount = make_curve<Discount, LogLinear>(flat.list());
    options.min_value = 0.5;
    options.max_value = 0.6;
    options.max_attempts = 2;
    discount->run(options);
    EXPECT_NEAR(discount->discount(1.0), std::exp(-0.03), 1e-13);
    options.max_attempts = 1;
    EXPECT_TRUE(error_text([&] { discount->run(options); })
                    .starts_with("bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed"));
}

// Zero rates whose cold bracket [-1, 1] widens as a hazard rate's does: the
// upper end doubles, here up to 8, the lower end stays.
struct WideningZeroYield : ZeroYield {
    static bool widen_cold_bracket(double&, double& x_max) noexcept {
        if (!(x_max < 8.0)) return false;
        x_max *= 2.0;
        return true;
    }
    static bool within_cold_reach(double x) noexcept { return x >= -1.0 && x <= 8.0; }
};
static_assert(detail::WidensColdBracket<WideningZeroYield>);
static_assert(!detail::WidensColdBracket<ZeroYield>);

// One helper on a one-year pillar quoting the zero rate there: its node is
// its quote. Records the nodes it is priced at.
struct ZeroRateQuote {
    Strip strip{{365}};
    std::vector<double> trials;

    explicit ZeroRateQuote(double quote) {
        strip.quotes.quotes[0]->set_value(quote);
        strip.helpers[0]->pricer = [this](const YieldTermStructure& c) {
            trials.push_back(-std::log(c.discount(1.0)));
            return trials.back();
        };
    }
    void set(double quote) {
        strip.quotes.quotes[0]->set_value(quote);
        trials.clear();
    }
};

TEST(IterativeBootstrap, AColdBracketWithoutRootWidensToTheTraitsBound) {
    // Quote 3: [-1, 1] has errors 4 and 2; [-1, 2] reuses the lower end's
    // error and prices 2 alone; [-1, 4] holds the root.
    ZeroRateQuote three(3.0);
    auto curve = make_curve<WideningZeroYield, Linear>(three.strip.list());
    curve->run();
    EXPECT_NEAR(curve->record().data()[1], 3.0, 1e-12);
    ASSERT_GE(three.trials.size(), 4u);
    const std::vector<double> ends{-1.0, 1.0, 2.0, 4.0};
    for (std::size_t k = 0; k < ends.size(); ++k) EXPECT_NEAR(three.trials[k], ends[k], 1e-14) << k;

    // Without the widening the first bracket is the last.
    ZeroRateQuote plain(3.0);
    auto unwidened = make_curve<ZeroYield, Linear>(plain.strip.list());
    EXPECT_EQ(error_text([&] { unwidened->run(); }),
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed: f[-1, 1] -> [4, 2]");

    // Beyond the bound the widest bracket names the failure: [-1, 8], whose
    // errors for quote 9 are 10 and 1; each end is priced once.
    ZeroRateQuote nine(9.0);
    auto beyond = make_curve<WideningZeroYield, Linear>(nine.strip.list());
    EXPECT_EQ(error_text([&] { beyond->run(); }),
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed: f[-1, 8] -> [10, 1]");
    ASSERT_EQ(nine.trials.size(), 5u);
    const std::vector<double> widened{-1.0, 1.0, 2.0, 4.0, 8.0};
    for (std::size_t k = 0; k < widened.size(); ++k) EXPECT_NEAR(nine.trials[k], widened[k], 1e-14) << k;

    // Options that fix an end replace the traits' bracket, and its widening.
    IterativeBootstrapOptions options;
    options.max_value = 1.0;
    ZeroRateQuote fixed(3.0);
    auto bounded = make_curve<WideningZeroYield, Linear>(fixed.strip.list());
    EXPECT_EQ(error_text([&] { bounded->run(options); }),
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed: f[-1, 1] -> [4, 2]");
}

TEST(IterativeBootstrap, AWidenedEndThatFailsEverywhereBeyondTheLastThatEvaluatedIsTheReason) {
    // The helper fails above 1.5 and quotes 3: [-1, 1] holds no root, the
    // widened end 2 fails, 1.5 holds no root, and every point above it
    // fails. The search halves towards 1.5 (the lower end's error is
    // reused) and ends where the first failure ended it.
    ZeroRateQuote quote(3.0);
    quote.strip.helpers[0]->pricer = [&](const YieldTermStructure& c) {
        const double rate = -std::log(c.discount(1.0));
        quote.trials.push_back(rate);
        if (rate > 1.5) KS_FAIL("helper broke");
        return rate;
    };
    auto curve = make_curve<WideningZeroYield, Linear>(quote.strip.list());
    EXPECT_EQ(error_text([&] { curve->run(); }),
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): helper broke");
    ASSERT_GE(quote.trials.size(), 6u);
    const std::vector<double> ends{-1.0, 1.0, 2.0, 1.5, 1.75, 1.625};
    for (std::size_t k = 0; k < ends.size(); ++k) EXPECT_NEAR(quote.trials[k], ends[k], 1e-14) << k;
    // Halving from a width of 1/2 meets the spacing of doubles near 1.5
    // (2^-52) after about 52 steps; no trial leaves [1.5, 1.75].
    EXPECT_LE(quote.trials.size(), 4u + 64u + 1u);
    for (std::size_t k = 4; k < quote.trials.size(); ++k) {
        EXPECT_GE(quote.trials[k], 1.5 - 1e-14) << k;
        EXPECT_LE(quote.trials[k], 1.75 + 1e-14) << k;
    }
}

// Zero rates whose cold bracket [-1, 1] widens at both ends, each doubling
// away from zero, up to [-8, 8].
struct BothWaysWideningZeroYield : ZeroYield {
    static bool widen_cold_bracket(double& x_min, double& x_max) noexcept {
        if (!(x_max < 8.0)) return false;
        x_min *= 2.0;
        x_max *= 2.0;
        return true;
    }
    static bool within_cold_reach(double x) noexcept { return x >= -8.0 && x <= 8.0; }
};

// The zero-rate quote whose helper's quote error is NaN, or whose helper
// throws, for a node outside [lowest, highest].
struct BoundedZeroRateQuote : ZeroRateQuote {
    BoundedZeroRateQuote(double quote, double lowest, double highest, bool throws) : ZeroRateQuote(quote) {
        strip.helpers[0]->pricer = [this, lowest, highest, throws](const YieldTermStructure& c) {
            const double rate = -std::log(c.discount(1.0));
            trials.push_back(rate);
            if (rate < lowest || rate > highest) {
                if (throws) KS_FAIL("helper broke");
                return std::numeric_limits<double>::quiet_NaN();
            }
            return rate;
        };
    }
};

template <class Traits>
void expect_fit_through_failed_end(double quote, double lowest, double highest, bool throws,
                                   const std::vector<double>& ends) {
    const std::string label = std::to_string(quote) + (throws ? " throws" : " NaN");
    BoundedZeroRateQuote fitted(quote, lowest, highest, throws);
    auto curve = make_curve<Traits, Linear>(fitted.strip.list());
    curve->run();
    EXPECT_TRUE(curve->record().valid()) << label;
    EXPECT_NEAR(curve->record().data()[1], quote, 1e-12) << label;
    ASSERT_GE(fitted.trials.size(), ends.size()) << label;
    for (std::size_t k = 0; k < ends.size(); ++k) EXPECT_NEAR(fitted.trials[k], ends[k], 1e-14) << label << k;
}

TEST(IterativeBootstrap, AWidenedEndThatFailsMovesBackTowardsTheLastThatEvaluated) {
    for (const bool throws : {false, true}) {
        // Failing above 6, quote 5.5: [-1, 1], [-1, 2], [-1, 4] hold no root,
        // 8 fails, and 6, halfway back to 4, brackets the root.
        expect_fit_through_failed_end<WideningZeroYield>(5.5, -1.0, 6.0, throws, {-1, 1, 2, 4, 8, 6});
        // Failing above 4.5, quote 4.25: 6 fails in turn, 5 as well, and 4.5,
        // halfway between 4 and 5, brackets the root.
        expect_fit_through_failed_end<WideningZeroYield>(4.25, -1.0, 4.5, throws, {-1, 1, 2, 4, 8, 6, 5, 4.5});
        // Failing above 5.5, quote 5.25: 6 fails, 5 holds no root, 5.5
        // (halfway from 5 towards 6) brackets the root.
        expect_fit_through_failed_end<WideningZeroYield>(5.25, -1.0, 5.5, throws, {-1, 1, 2, 4, 8, 6, 5, 5.5});
        // Both ends widen and the lower one fails below -3: -4 fails, and
        // -3, halfway back to -2, brackets the root with the upper end 4.
        expect_fit_through_failed_end<BothWaysWideningZeroYield>(-2.5, -3.0, 8.0, throws,
                                                                 {-1, 1, -2, 2, -4, -3, 4});
        // Quote 6: the lower end halves towards -3, where it stays once it
        // can move no further, while the upper end widens on to 8.
        expect_fit_through_failed_end<BothWaysWideningZeroYield>(6.0, -3.0, 8.0, throws,
                                                                 {-1, 1, -2, 2, -4, -3, 4, -3.5, -3.25});
    }
}

TEST(IterativeBootstrap, AFreshCurveFitsThroughAFailedEndWhatAWarmOneFitsAndFailsAsItDoes) {
    // The quote error is NaN above 6. Warm from 3 ([1.5, 6]) to 5.5: the
    // warm fit and the fresh one, whose end 8 fails, agree.
    BoundedZeroRateQuote quote(3.0, -1.0, 6.0, false);
    auto curve = make_curve<WideningZeroYield, Linear>(quote.strip.list());
    curve->run();
    quote.set(5.5);
    curve->run();
    EXPECT_NEAR(curve->record().data()[1], 5.5, 1e-12);
    BoundedZeroRateQuote again(5.5, -1.0, 6.0, false);
    auto fresh = make_curve<WideningZeroYield, Linear>(again.strip.list());
    fresh->run();
    EXPECT_NEAR(fresh->record().data()[1], curve->record().data()[1], 1e-12);

    // Quote 7 lies above every point that evaluates: the warm bracket
    // [2.75, 11] fails at its upper end and the run restarts cold; both fail
    // with the first failed end's reason, never having left the cold reach.
    quote.set(7.0);
    const std::string message = error_text([&] { curve->run(); });
    EXPECT_EQ(message, "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): nonfinite bootstrap quote error");
    EXPECT_FALSE(curve->record().valid());
    BoundedZeroRateQuote seven(7.0, -1.0, 6.0, false);
    auto failing = make_curve<WideningZeroYield, Linear>(seven.strip.list());
    EXPECT_EQ(error_text([&] { failing->run(); }), message);
    for (const double trial : seven.trials) EXPECT_TRUE(WideningZeroYield::within_cold_reach(trial)) << trial;
}

TEST(IterativeBootstrap, AWarmNodeBeyondTheColdReachRefitsCold) {
    ZeroRateQuote quote(3.0);
    auto curve = make_curve<WideningZeroYield, Linear>(quote.strip.list());
    ZeroRateQuote plain(3.0);
    auto unwidened = make_curve<ZeroYield, Linear>(plain.strip.list());
    // Warm from 3 ([1.5, 6]) to 5, then from 5 ([2.5, 10]) to 7.5: within the
    // reach the warm fit is that of traits that do not widen, bit for bit,
    // and a fresh curve finds the same node.
    // Both start from one cold fit on the options' bracket [-1, 4].
    IterativeBootstrapOptions seed;
    seed.min_value = -1.0;
    seed.max_value = 4.0;
    curve->run(seed);
    unwidened->run(seed);
    ASSERT_EQ(curve->record().data(), unwidened->record().data());
    for (double moved : {5.0, 7.5}) {
        quote.set(moved);
        plain.set(moved);
        curve->run();
        unwidened->run();
        EXPECT_EQ(curve->record().data(), unwidened->record().data()) << moved;
        ZeroRateQuote again(moved);
        auto fresh = make_curve<WideningZeroYield, Linear>(again.strip.list());
        fresh->run();
        EXPECT_NEAR(fresh->record().data()[1], curve->record().data()[1], 1e-12) << moved;
    }
    // From 7.5 the warm bracket [3.75, 15] holds 9, which a fresh curve
    // cannot reach: the run refits cold and fails as the fresh curve does.
    quote.set(9.0);
    plain.set(9.0);
    unwidened->run();
    EXPECT_NEAR(unwidened->record().data()[1], 9.0, 1e-12);
    const std::string message = error_text([&] { curve->run(); });
    EXPECT_EQ(message,
              "bootstrap failed at pillar 2026-01-02 (maturity 2026-01-02): root not bracketed: f[-1, 8] -> [10, 1]");
    ZeroRateQuote again(9.0);
    auto fresh = make_curve<WideningZeroYield, Linear>(again.strip.list());
    EXPECT_EQ(error_text([&] { fresh->run(); }), message);
    EXPECT_FALSE(curve->record().valid());
}

TEST(IterativeBootstrap, TheHelpersOwnErrorIsTheReasonOfAFailedSolve) {
    Strip strip({90, 180});
    strip.helpers[1]->pricer = [](const YieldTermStructure&) -> double { KS_FAIL("helper broke"); };
    auto curve = make_curve<Discount, LogLinear>(strip.list());
    EXPECT_EQ(error_text([&] { curve->run(); }),
              "bootstrap failed at pillar 2025-07-01 (maturity 2025-07-01): helper broke");
    // Node 1 was solved and stays in the interpolation.
    EXPECT_TRUE(curve->record().has_interpolation());
    EXPECT_NEAR(curve->discount_impl(90.0 / 365.0), std::exp(-0.03 * 90.0 / 365.0), 1e-14);

    strip.helpers[1]->pricer = [](const YieldTermStructure&) { return std::nan(""); };
    EXPECT_EQ(error_text([&] { curve->run(); }),
              "bootstrap failed at pillar 2025-07-01 (maturity 2025-07-01): nonfinite bootstrap quote error");

    // The fallback scan calls the helper directly: its error passes as it is.
    IterativeBootstrapOptions options;
    options.dont_throw = true;
    strip.helpers[1]->pricer = [](const YieldTermStructure&) -> double { KS_FAIL("helper broke"); };
    EXPECT_EQ(error_text([&] { curve->run(options); }), "helper broke");
    strip.helpers[1]->pricer = [](const YieldTermStructure&) { return std::nan(""); };
    EXPECT_EQ(error_text([&] { curve->run(options); }), "nonfinite bootstrap fallback error");

    // Bounds that are no bracket fail a cold run at once.
    strip.helpers[1]->pricer = nullptr;
    options.min_value = 0.9;
    options.max_value = 0.8;
    EXPECT_EQ(error_text([&] { curve->run(options); }), "invalid bootstrap bracket [0.9, 0.8]");
}

TEST(IterativeBootstrap, FallbackScanVisitsAccumulatedPointsAndKeepsTheFirstBest) {
    std::vector<double> points;
    const auto scan = [&](auto&& f) {
        points.clear();
        return IterativeBootstrap::dont_throw_fallback(
            [&](double x) {
                points.push_back(x);
                return f(x);
            },
            0.0, 1.0, 10);
    };
    // The smallest |objective| at the fourth and the eighth point: the first
    // of them wins.
    const double best = scan([&](double) { return points.size() == 4 || points.size() == 8 ? -0.5 : 1.0; });
    ASSERT_EQ(points.size(), 11u);
    double x = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i], x) << i;
        x += 0.1;
    }
    EXPECT_NE(points[3], 0.3);  // 0.1 + 0.1 + 0.1, not 3 * 0.1
    EXPECT_EQ(best, points[3]);
    // All equal: the lower end.
    EXPECT_EQ(scan([](double) { return 2.0; }), 0.0);

    EXPECT_EQ(scan([](double x) { return std::fabs(x - 0.62); }), points[6]);
    EXPECT_EQ(error_text([&] { scan([](double x) { return x > 0.5 ? std::nan("") : 1.0; }); }),
              "nonfinite bootstrap fallback error");
    EXPECT_EQ(points.size(), 7u);
}

TEST(IterativeBootstrap, NodeZeroMirrorsAFallbackPoint) {
    // No root anywhere: the error is 0.01 + |x - 0.3| at zero rate x.
    Strip strip({365});
    strip.helpers[0]->pricer = [&](const YieldTermStructure& c) {
        return strip.quotes.quotes[0]->value() - 0.01 - std::fabs(-std::log(c.discount(1.0)) - 0.3);
    };
    auto curve = make_curve<ZeroYield, Linear>(strip.list());
    IterativeBootstrapOptions options;
    options.min_value = 0.0;
    options.max_value = 1.0;
    options.dont_throw = true;
    curve->run(options);
    const double best = 0.1 + 0.1 + 0.1;
    EXPECT_EQ(curve->record().data(), (std::vector<double>{best, best}));
    // The run ends, but its nodes miss the quote: they are not valid, and
    // the next run starts cold.
    EXPECT_FALSE(curve->record().valid());
    EXPECT_NEAR(curve->discount(1.0), std::exp(-best), 1e-15);
}

TEST(IterativeBootstrap, AFailedWarmStartRestartsColdWithTheColdResult) {
    Strip strip({90, 180, 365});
    auto curve = make_curve<ZeroYield, Linear>(strip.list());
    curve->run();
    EXPECT_EQ(strip.log->passes(), 1);

    // The warm bracket is [min/2, 2 max] of rates near 3%: a jump of the
    // second quote to 20% lies outside, the warm solve fails and the run
    // starts again, cold, from the first helper.
    strip.quotes.quotes[1]->set_value(0.2);
    strip.log->ids.clear();
    curve->run();
    EXPECT_EQ(strip.log->passes(), 2);
    EXPECT_TRUE(curve->record().valid());

    auto fresh = make_curve<ZeroYield, Linear>(strip.list());
    fresh->run();
    EXPECT_EQ(curve->record().data(), fresh->record().data());

    // A small move stays warm: one pass.
    strip.quotes.quotes[1]->set_value(0.19);
    strip.log->ids.clear();
    curve->run();
    EXPECT_EQ(strip.log->passes(), 1);
}

TEST(IterativeBootstrap, PassesRepeatOnlyForGlobalInterpolationsOrHelpersReadingPastTheirPillar) {
    {
        Strip strip({90, 180, 365, 730});
        make_curve<ZeroYield, Linear>(strip.list())->run();
        EXPECT_EQ(strip.log->passes(), 1);
    }
    {
        Strip strip({90, 180, 365, 730});
        make_curve<ZeroYield, Cubic>(strip.list())->run();
        EXPECT_GE(strip.log->passes(), 2);
    }
    {
        // The third helper's pillar is before its end.
        Strip strip({90, 180, 365, 730});
        strip.helpers[2]->mutable_base().set_pillar_date(today + 300);
        auto curve = make_curve<ZeroYield, Linear>(strip.list());
        curve->run();
        EXPECT_GE(strip.log->passes(), 2);
        EXPECT_EQ(curve->record().max_date(), today + 730);
        for (const auto& h : strip.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-12);
    }
}

// A helper whose dates say it reads no further than its pillar, but whose
// price reads past it, has its price moved by the next node: the run sees
// the read and fits it with repeated passes, cold and warm, on every kind
// of local curve. Past the curve's last date the read is an error.
template <class Traits, class Interpolator>
void fits_a_helper_reading_past_its_declared_dates() {
    Strip strip({90, 180, 365, 730});
    BootstrapHelperBase& undeclared = strip.helpers[2]->mutable_base();
    undeclared.set_pillar_date(today + 300);
    undeclared.set_latest_relevant_date(today + 300);
    undeclared.set_latest_date(today + 300);
    auto curve = make_curve<Traits, Interpolator>(strip.list());
    const auto fits_every_quote = [&] {
        EXPECT_TRUE(curve->record().valid());
        for (const auto& h : strip.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-12) << h->pillar_date();
    };
    curve->run();
    EXPECT_GE(strip.log->passes(), 2);
    fits_every_quote();
    // The warm run after a move of the node that the read reaches.
    strip.quotes.quotes[3]->set_value(0.035);
    curve->run();
    fits_every_quote();

    Strip last({90, 180, 365});
    last.helpers[2]->mutable_base().set_pillar_date(today + 300);
    last.helpers[2]->mutable_base().set_latest_relevant_date(today + 300);
    const std::string text = error_text([&] { make_curve<Traits, Interpolator>(last.list())->run(); });
    EXPECT_TRUE(text.starts_with("bootstrap failed at pillar 2025-10-29 (maturity 2026-01-02): time (1) is past "
                                 "max curve time"))
        << text;
}

TEST(IterativeBootstrap, AHelperReadingPastItsDeclaredDatesIsFittedOrFails) {
    fits_a_helper_reading_past_its_declared_dates<Discount, LogLinear>();
    fits_a_helper_reading_past_its_declared_dates<ZeroYield, Linear>();
    fits_a_helper_reading_past_its_declared_dates<ForwardRate, BackwardFlat>();
}

TEST(IterativeBootstrap, NonConvergenceReportsOneLessThanThePassLimit) {
    // The second helper reads past its pillar, so passes repeat; its implied
    // quote moves by 1e-7 between odd and even passes, so they never settle.
    Strip strip({180, 365});
    strip.helpers[1]->mutable_base().set_pillar_date(today + 300);
    strip.helpers[1]->pricer = [&](const YieldTermStructure& c) {
        return testing::deposit_rate(c, today, today + 365) + 1e-7 * (strip.log->passes() % 2);
    };
    auto curve = make_curve<ZeroYield, Linear>(strip.list());
    const std::string text = error_text([&] { curve->run(); });
    EXPECT_TRUE(text.starts_with("convergence not reached after 99 iterations; last improvement 0.0000000")) << text;
    EXPECT_TRUE(text.ends_with(", required accuracy 0.000000000001")) << text;
    EXPECT_EQ(strip.log->passes(), 100);
    EXPECT_FALSE(curve->record().valid());

    // Under dont_throw the run ends with the last pass, which is no fit:
    // the nodes are not valid.
    IterativeBootstrapOptions options;
    options.dont_throw = true;
    strip.log->ids.clear();
    curve->run(options);
    EXPECT_FALSE(curve->record().valid());
    EXPECT_EQ(strip.log->passes(), 100);
}

}  // namespace
}  // namespace kestrone
