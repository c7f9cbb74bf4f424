// Two forwarding curves tied by basis swaps: the construction checks in
// their order, the joint fit checked against a basis swap built by hand,
// what stays independent of the pair, and who keeps the pair alive.

#include "termstructures/yields/jointyieldcurves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cashflows/iborleg.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/swap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/calendars/target.hpp"
#include "time/dategeneration.hpp"
#include "time/schedule.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::jan15;

using enum BusinessDayConvention;
using enum TimeUnit;

// Shared day counter for the flat 3% discount curve and for both joint members; built once at
// namespace scope so every test uses the same object.
const DayCounter act365 = DayCounter::actual365_fixed();

// A 3M Euribor curve (member 0) and a 6M Euribor curve (member 1),
// discounted on a flat 3%, from 15 Jan 2024 (spot Wed 17 Jan). The 3M curve
// fits a deposit, 2Y and 10Y swaps and a 5Y basis quote; the 6M curve a
// deposit, 2Y and 5Y swaps and a 10Y basis quote. Each basis quote is the
// spread on the 3M leg against the flat 6M leg.
struct Market {
    // Every index and helper in the market is built on this one Settings object; the refusal cases
    // below show that a second Settings holding the same date is rejected, so nothing may be built
    // on a fresh one.
    std::shared_ptr<Settings> settings = testing::settings_on(jan15);
    // Every swap and basis helper discounts on this fixed flat curve rather than on either member,
    // so the members only forecast and the joint fit never solves for discounting.
    Handle<YieldTermStructure> discount{std::make_shared<FlatForward>(jan15, 0.03, act365)};
    std::shared_ptr<IborIndex> euribor3m = Euribor::three_months({}, settings);
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months({}, settings);
    // Quotes made through quote() land here in creation order, so tests reach one by index:
    // calling first_helpers, second_helpers and basis_inputs in that order gives 0 to 2, 3 to 5,
    // and 6 and 7.
    std::vector<std::shared_ptr<SimpleQuote>> quotes;

    // Keeps the SimpleQuote alive in `quotes` and hands back a handle on it made by the plain
    // constructor, so a change to the quote reaches the helpers holding the handle.
    QuoteHandle quote(double value) {
        quotes.push_back(std::make_shared<SimpleQuote>(value));
        return QuoteHandle(quotes.back());
    }
    // An annual 30/360 swap on TARGET with ModifiedFollowing against `index`, discounted on the
    // flat curve; only the rate, tenor and index vary.
    std::shared_ptr<RateHelper> swap(double rate, int years, const IborIndex& index) {
        return SwapRateHelper::make(quote(rate), Period(years, Years), calendars::target(), Frequency::Annual,
                                    ModifiedFollowing, DayCounter::thirty360(Thirty360Convention::BondBasis), index,
                                    discount);
    }
    std::vector<std::shared_ptr<RateHelper>> first_helpers() {
        return {DepositRateHelper::make(quote(0.035), *euribor3m), swap(0.0355, 2, *euribor3m),
                swap(0.037, 10, *euribor3m)};
    }
    std::vector<std::shared_ptr<RateHelper>> second_helpers() {
        return {DepositRateHelper::make(quote(0.036), *euribor6m), swap(0.0365, 2, *euribor6m),
                swap(0.037, 5, *euribor6m)};
    }
    // `bootstrap_base_curve` picks the member that fits the helper: true puts it on member 0 (the
    // 3M curve), false on member 1, as the one-side-only refusal cases below show.
    BasisSwapHelperInputs basis(double spread, int years, bool bootstrap_base_curve) {
        return BasisSwapHelperInputs{calendars::target(), quote(spread), discount, euribor3m, euribor6m,
                                     Period(years, Years), 2, ModifiedFollowing, false, bootstrap_base_curve};
    }
    // One basis input per member, 5Y at 10bp on member 0 and 10Y at 12bp on member 1; the pair
    // refuses a list that leaves either member without one.
    std::vector<BasisSwapHelperInputs> basis_inputs() { return {basis(0.0010, 5, true), basis(0.0012, 10, false)}; }
};

// The NPV of the basis swap of `input` built by hand off the members: a
// 3M leg paying its fixings plus `spread` against a received 6M leg, each
// index forecasting off its member's handle, discounted on the input's
// curve.
double basis_npv(const BasisSwapHelperInputs& input, const JointYieldCurves& joint, double spread,
                 const std::shared_ptr<Settings>& settings) {
    const Calendar target = calendars::target();
    // Spot is two TARGET business days after the evaluation date: Mon 15 Jan 2024 gives Wed 17
    // Jan.
    const Date spot = target.advance(*settings->evaluation_date(), 2, Days, Following, false);
    const Date maturity = target.advance(spot, input.tenor, ModifiedFollowing, false);
    // `member` chooses which joint curve the cloned index forecasts on, so the 3M leg reads member
    // 0 and the 6M leg member 1.
    const auto leg = [&](const IborIndex& index, std::size_t member, double leg_spread) {
        // Periods follow the index tenor, so the 3M leg is quarterly and the 6M leg semiannual,
        // both generated forward from spot.
        Schedule schedule(spot, maturity, index.tenor(), target, ModifiedFollowing, ModifiedFollowing,
                          DateGeneration::Forward, false);
        return IborLeg::into_leg(IborLeg(std::move(schedule), index.clone_with_forwarding(joint.curve(member)))
                                     .with_notional(100.0)
                                     .with_spread(leg_spread)
                                     .build());
    };
    // The first leg is the 3M leg carrying the spread, the second the flat 6M leg; at the fitted
    // spread the two legs balance and the NPV is zero.
    const auto swap = Swap::from_two_legs(leg(*input.base_index, 0, spread), leg(*input.other_index, 1, 0.0), settings);
    // The engine gets the same Settings as the indexes so that it values on the same evaluation
    // date.
    swap->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(input.discount, std::nullopt, std::nullopt, std::nullopt, settings));
    return swap->npv();
}

TEST(JointYieldCurves, FitBothMembersSoThatEveryHelperAndAHandBuiltBasisSwapReprice) {
    Market m;
    const auto first = m.first_helpers();
    const auto second = m.second_helpers();
    const auto inputs = m.basis_inputs();
    // The caller's own basis helpers, which the pair never links.
    const auto callers_basis = IborIborBasisSwapRateHelper::from_inputs(inputs[0], m.euribor3m, m.euribor6m);
    // No curve is fitted yet; the first query on either member runs the joint fit.
    const JointYieldCurves joint(jan15, first, second, inputs, act365);
    const Handle<YieldTermStructure> curve0 = joint.curve(0);
    const Handle<YieldTermStructure> curve1 = joint.curve(1);
    // Each call to curve(0) hands out a handle on the same link, not a fresh copy.
    EXPECT_TRUE(curve0.shares_link_with(joint.curve(0)));
    // Both member handles carry the same keep-alive object, so holding either one keeps the pair
    // together.
    EXPECT_EQ(curve0.keep_alive(), joint.curve(1).keep_alive());

    // A single query on member 0 fits both members, so member 1's helpers are checked without
    // querying it.
    curve0->discount(1.0);
    for (const auto* list : {&first, &second})
        for (const auto& helper : *list) {
            EXPECT_LT(std::abs(helper->quote_error()), 1e-10);
            // After the fit each helper is registered with exactly one curve, its own member.
            EXPECT_EQ(helper->base().registered_curve_count(), 1u);
        }
    // Each basis quote reprices off both members; off-quote by 1bp it does not.
    for (const BasisSwapHelperInputs& input : inputs) {
        // The fitted spread is the quote itself, so repricing at it must give a zero NPV.
        const double spread = input.quote->value();
        EXPECT_NEAR(basis_npv(input, joint, spread, m.settings), 0.0, 1e-8) << input.tenor;
        // On notional 100 a 1bp shift moves the NPV by about 100 × 0.0001 × the annuity, around
        // 0.046 for 5Y, which is well above 1e-3.
        EXPECT_GT(std::abs(basis_npv(input, joint, spread + 1e-4, m.settings)), 1e-3) << input.tenor;
    }
    // The 6M curve forecasts above the 3M one by about the basis.
    const double f3 = curve0->forward_rate(4.0, 5.0, Compounding::Continuous, Frequency::Annual).rate();
    const double f6 = curve1->forward_rate(4.0, 5.0, Compounding::Continuous, Frequency::Annual).rate();
    EXPECT_GT(f6, f3);
    // The caller's helper was never linked to a curve, so asking for its implied quote throws.
    EXPECT_EQ(error_text([&] { callers_basis->implied_quote(); }),
              "term structure not set to this instance of bootstrap helper");
    // Only members 0 and 1 exist; any other index is refused.
    EXPECT_EQ(error_text([&] { joint.curve(2); }), "joint curve member must be 0 or 1");
}

TEST(JointYieldCurves, AChangeOfAnyHelperRefitsBothMembersOnTheNextQueryOfEither) {
    Market m;
    const auto first = m.first_helpers();
    const auto second = m.second_helpers();
    const JointYieldCurves joint(jan15, first, second, m.basis_inputs(), act365);
    const Handle<YieldTermStructure> curve0 = joint.curve(0);
    const Handle<YieldTermStructure> curve1 = joint.curve(1);
    // Fits both members before the quote change.
    const double before = curve0->discount(8.0);
    m.quotes[5]->set_value(0.038);  // the 6M curve's 5Y swap
    // A change to a helper of member 1 alone leaves member 0 not calculated too.
    EXPECT_FALSE(dynamic_cast<const PiecewiseGlobalLogLinearDiscount&>(*curve0.current_link()).is_calculated());
    // This query refits both members together.
    const double after = curve0->discount(8.0);
    EXPECT_NE(after, before);  // the 3M curve moved through the basis quotes
    EXPECT_LT(std::abs(second[2]->quote_error()), 1e-10);
    EXPECT_LT(std::abs(first[2]->quote_error()), 1e-10);
    // Member 1 is calculated again although only member 0 was queried.
    EXPECT_TRUE(dynamic_cast<const PiecewiseGlobalLogLinearDiscount&>(*curve1.current_link()).is_calculated());
}

TEST(JointYieldCurves, AMemberHandleKeepsTheWholePairAliveAndTheLastOneFreesIt) {
    // Weak pointers watch lifetimes without extending them.
    std::weak_ptr<YieldTermStructure> member0, member1;
    std::weak_ptr<RateHelper> helper;
    std::weak_ptr<const void> group;
    Handle<YieldTermStructure> kept;
    Market m;
    {
        const auto first = m.first_helpers();
        const JointYieldCurves joint(jan15, first, m.second_helpers(), m.basis_inputs(), act365);
        member0 = joint.curve(0).current_link();
        member1 = joint.curve(1).current_link();
        helper = first[1];
        // keep_alive returns the pair's shared owner as an untyped pointer, so only its expiry is
        // observed.
        group = joint.curve(0).keep_alive();
        // After the scope closes, this handle is the only strong reference left to anything in the
        // pair.
        kept = joint.curve(0);
    }
    // The pair record and the caller's lists are gone.
    ASSERT_FALSE(member1.expired());
    // Member 1 still prices, because the handle of member 0 keeps the whole pair alive.
    EXPECT_NO_THROW(member1.lock()->discount(3.0));
    // The helper outlives the caller's list, so the members must own their helpers.
    EXPECT_LT(std::abs(helper.lock()->quote_error()), 1e-10);
    EXPECT_NO_THROW(kept->discount(3.0));
    EXPECT_FALSE(group.expired());
    // Dropping the last handle frees the group, both members and the helpers together.
    kept = Handle<YieldTermStructure>();
    EXPECT_TRUE(group.expired());
    EXPECT_TRUE(member0.expired());
    EXPECT_TRUE(member1.expired());
    EXPECT_TRUE(helper.expired());
}

TEST(JointYieldCurves, RefuseTheirInputsInOrder) {
    // The smallest positive double is still finite and positive, so it is accepted as an accuracy.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Each case starts from valid inputs and spoils one thing.
    struct Inputs {
        // Each case builds its own Market, so quotes and indexes from one case never reach the
        // next.
        Market m;
        Date reference = jan15;
        std::vector<std::shared_ptr<RateHelper>> first = m.first_helpers();
        std::vector<std::shared_ptr<RateHelper>> second = m.second_helpers();
        std::vector<BasisSwapHelperInputs> basis = m.basis_inputs();
        double accuracy = 1e-10;
    };
    struct Case {
        std::string name;
        std::function<void(Inputs&)> spoil;
        std::string error;  // empty: accepted
    };
    // Keeps the curve of the live-helper case alive until the checks after the build have run.
    std::shared_ptr<YieldTermStructure> standalone;
    const std::vector<Case> cases = {
        {"null reference date", [](Inputs& in) { in.reference = Date(); }, "joint reference date must not be null"},
        {"zero accuracy", [](Inputs& in) { in.accuracy = 0.0; }, "accuracy must be finite and positive"},
        {"negative accuracy", [](Inputs& in) { in.accuracy = -1e-10; }, "accuracy must be finite and positive"},
        {"accuracy not a number", [](Inputs& in) { in.accuracy = std::nan(""); },
         "accuracy must be finite and positive"},
        {"smallest positive accuracy", [&](Inputs& in) { in.accuracy = tiny; }, ""},
        {"no basis inputs", [](Inputs& in) { in.basis.clear(); }, "joint curves require basis helpers on both members"},
        {"one index twice", [](Inputs& in) { in.basis[0].other_index = in.basis[0].base_index; },
         "joint indices must be distinct"},
        {"indexes on two settings objects holding the same date",
         [](Inputs& in) {
             // A second Settings object holding the same date counts as different settings.
             in.basis[0].other_index = Euribor::six_months({}, testing::settings_on(jan15));
             in.basis[1].other_index = in.basis[0].other_index;
         },
         "joint indices must share settings"},
        {"an equal index that is another object",
         [](Inputs& in) { in.basis[1].other_index = Euribor::six_months({}, in.m.settings); },
         "basis templates must use the same index objects"},
        {"the indexes' roles swapped",
         [](Inputs& in) { std::swap(in.basis[1].base_index, in.basis[1].other_index); },
         "basis templates must use the same index objects"},
        {"basis inputs on member 0 only", [](Inputs& in) { in.basis[1].bootstrap_base_curve = true; },
         "joint curves require basis helpers on both members"},
        {"basis inputs on member 1 only", [](Inputs& in) { in.basis[0].bootstrap_base_curve = false; },
         "joint curves require basis helpers on both members"},
        {"a helper of a live curve",
         [&](Inputs& in) {
             // Holding the curve keeps its helper registered with a live curve when the joint
             // build runs.
             standalone = PiecewiseLogLinearDiscount::make(jan15, {in.second[0]}, act365);
         },
         "helper already belongs to a curve"},
        {"a helper of a curve that was dropped",
         [&](Inputs& in) { PiecewiseLogLinearDiscount::make(jan15, {in.second[0]}, act365)->discount(0.1); }, ""},
        {"a helper given twice", [](Inputs& in) { in.second.push_back(in.first[1]); }, "duplicate joint helper"},
        {"a helper on other settings",
         [](Inputs& in) {
             // A deposit whose index sits on a fresh Settings object is refused even though the
             // date matches.
             in.first.push_back(
                 DepositRateHelper::make(in.m.quote(0.03), *Euribor::six_months({}, testing::settings_on(jan15))));
         },
         "helper settings differ from joint indices"},
        // Earlier checks win.
        {"a null date and a zero accuracy",
         [](Inputs& in) {
             in.reference = Date();
             in.accuracy = 0.0;
         },
         "joint reference date must not be null"},
        {"basis inputs on one side and a helper given twice",
         [](Inputs& in) {
             in.basis[1].bootstrap_base_curve = true;
             in.first.push_back(in.first[0]);
         },
         "joint curves require basis helpers on both members"},
        {"a helper on other settings, checked before a later one given twice",
         [](Inputs& in) {
             in.first.push_back(
                 DepositRateHelper::make(in.m.quote(0.03), *Euribor::six_months({}, testing::settings_on(jan15))));
             in.second.push_back(in.first[0]);
         },
         "helper settings differ from joint indices"},
        {"a helper with fixed dates on no settings at all",
         [](Inputs& in) {
             // A futures helper with a fixed start date and no index carries no settings to
             // compare, so it is accepted.
             in.first.push_back(FuturesRateHelper::make(in.m.quote(96.5), Date(20, 3, 2024), 3, calendars::target(),
                                                        ModifiedFollowing, false, DayCounter::actual360(),
                                                        QuoteHandle(), FuturesType::Imm));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh valid inputs for every case, spoiled in one way only.
        Inputs in;
        c.spoil(in);
        const auto build = [&] {
            const JointYieldCurves joint(in.reference, in.first, in.second, in.basis, act365, in.accuracy);
        };
        // error_text returns "<no error>" when the build throws nothing, which is how the accepted
        // cases are matched.
        EXPECT_EQ(error_text(build), c.error.empty() ? "<no error>" : c.error);
        // A refused construction registers no plain helper with anything new.
        if (!c.error.empty())
            for (const auto* list : {&in.first, &in.second})
                for (const auto& helper : *list)
                    if (!standalone || helper != in.second[0]) {
                        // The standalone curve's own helper is skipped, since it is registered
                        // with a live curve on purpose.
                        EXPECT_FALSE(helper->base().any_curve_alive());
                    }
        // Drops the live curve so that its helper is free in the cases that follow.
        standalone.reset();
    }

    // The helper of a live curve is accepted once that curve is dropped.
    Market m;
    const auto second = m.second_helpers();
    // A fitted standalone curve now holds second[1], the 6M 2Y swap.
    auto curve = PiecewiseLogLinearDiscount::make(jan15, {second[1]}, act365);
    curve->discount(1.0);
    const auto build = [&] { const JointYieldCurves joint(jan15, m.first_helpers(), second, m.basis_inputs(), act365); };
    // The joint pair refuses a helper that still belongs to a live curve.
    EXPECT_EQ(error_text(build), "helper already belongs to a curve");
    // Dropping the only owner of that curve frees its helper.
    curve.reset();
    EXPECT_EQ(error_text(build), "<no error>");
}

}  // namespace
}  // namespace kestrone
