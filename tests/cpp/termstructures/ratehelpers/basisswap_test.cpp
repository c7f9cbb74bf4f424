// Ibor-Ibor basis swap helpers: the order of the construction checks, the
// dates and legs of either bootstrapped index, a spread of zero when one
// curve does everything, the curves' refit on every input, the rebuild near
// the end of the supported dates, and ownership.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cashflows/iborcoupon.hpp"
#include "indexes/ibor/euribor.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/basisswapratehelpers.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::Dates;
using testing::dates_of;
using testing::error_text;
using testing::jan15;
using testing::settings_on;

using enum BusinessDayConvention;
using enum TimeUnit;

const DayCounter act365 = DayCounter::actual365_fixed();

std::shared_ptr<FlatForward> flat(double rate) { return std::make_shared<FlatForward>(jan15, rate, act365); }

QuoteHandle quote_of(double value) { return QuoteHandle(std::make_shared<SimpleQuote>(value)); }

// An index on the TARGET calendar with two fixing days.
std::shared_ptr<IborIndex> index_with(Period tenor, std::int32_t fixing_days,
                                      const std::shared_ptr<Settings>& settings) {
    return std::make_shared<IborIndex>("Test", tenor, fixing_days, Currency::eur(), calendars::target(),
                                       ModifiedFollowing, false, DayCounter::actual360(), Handle<YieldTermStructure>(),
                                       settings);
}

// What a basis helper is built from, with the inputs of one that succeeds:
// a 1Y swap of 6M Euribor (bootstrapped) against 3M Euribor forecast and
// discounted on a flat 3%.
struct Inputs {
    std::shared_ptr<Settings> settings = settings_on(jan15);
    Handle<YieldTermStructure> flat3{flat(0.03)};
    QuoteHandle quote = quote_of(0.001);
    Period tenor = Period(1, Years);
    std::uint32_t settlement_days = 2;
    std::shared_ptr<IborIndex> base = Euribor::six_months({}, settings);
    std::shared_ptr<IborIndex> other = Euribor::three_months(flat3, settings);
    Handle<YieldTermStructure> discount = flat3;
    bool bootstrap_base_curve = true;

    std::shared_ptr<IborIborBasisSwapRateHelper> make() const {
        return IborIborBasisSwapRateHelper::make(quote, tenor, settlement_days, calendars::target(),
                                                 ModifiedFollowing, false, base, other, discount,
                                                 bootstrap_base_curve);
    }
};

TEST(IborIborBasisSwapRateHelper, ConstructionChecksInOrder) {
    const std::string positive = "basis swap periods must be positive and within the supported date range";
    const std::string units = "basis swap periods must use days, weeks, months or years";
    const auto other_settings = [](Inputs& in) {
        // Another object holding the same evaluation date.
        in.other = Euribor::three_months(in.flat3, settings_on(jan15));
    };
    struct Case {
        std::string name;
        std::function<void(Inputs&)> change;
        std::string message;
    } cases[] = {
        {"quote before discount",
         [](Inputs& in) {
             in.quote = QuoteHandle();
             in.discount = Handle<YieldTermStructure>();
         },
         "basis quote handle is empty"},
        {"discount before settings",
         [&](Inputs& in) {
             in.discount = Handle<YieldTermStructure>();
             other_settings(in);
         },
         "discount curve handle is empty"},
        // A quote handle whose weak target has gone counts as empty.
        {"a dead quote",
         [](Inputs& in) {
             in.quote = QuoteHandle();
             in.quote.link_to_weak(std::make_shared<SimpleQuote>(0.001));
         },
         "basis quote handle is empty"},
        {"settings by identity before settlement days",
         [&](Inputs& in) {
             other_settings(in);
             in.settlement_days = 109208;
         },
         "basis indices must share settings"},
        {"settlement days before tenors",
         [](Inputs& in) {
             in.settlement_days = 109208;
             in.tenor = Period(0, Months);
         },
         "settlement days exceed the supported date range"},
        // Each tenor's unit before its length; the swap's tenor first.
        {"hours", [](Inputs& in) { in.tenor = Period(0, Hours); }, units},
        {"zero months", [](Inputs& in) { in.tenor = Period(0, Months); }, positive},
        {"negative years", [](Inputs& in) { in.tenor = Period(-1, Years); }, positive},
        {"300 years", [](Inputs& in) { in.tenor = Period(300, Years); }, positive},
        {"3901 months", [](Inputs& in) { in.tenor = Period(3901, Months); }, positive},
        {"15602 weeks", [](Inputs& in) { in.tenor = Period(15602, Weeks); }, positive},
        {"109208 days", [](Inputs& in) { in.tenor = Period(109208, Days); }, positive},
        // An index cannot have a tenor in another unit.
        {"swap tenor before index tenors",
         [](Inputs& in) {
             in.tenor = Period(-1, Hours);
             in.base = index_with(Period(0, Months), 2, in.settings);
         },
         units},
        {"the base index's tenor", [](Inputs& in) { in.base = index_with(Period(0, Days), 2, in.settings); },
         positive},
        {"the other index's tenor",
         [](Inputs& in) { in.other = index_with(Period(0, Months), 2, in.settings); }, positive},
        {"tenors before fixing days",
         [](Inputs& in) {
             in.other = index_with(Period(0, Weeks), 2, in.settings);
             in.base = index_with(Period(6, Months), 109208, in.settings);
         },
         positive},
        {"base fixing days", [](Inputs& in) { in.base = index_with(Period(6, Months), 109208, in.settings); },
         "index fixing days exceed the supported date range"},
        {"other fixing days", [](Inputs& in) { in.other = index_with(Period(3, Months), 109208, in.settings); },
         "index fixing days exceed the supported date range"},
        // Past the checks, the first set-up fails on the dates: 299 years
        // and 3900 months (325 years) from 2024 leave 2199.
        {"299 years", [](Inputs& in) { in.tenor = Period(299, Years); },
         "year 2323 out of bounds. It must be in [1901,2199]"},
        {"3900 months", [](Inputs& in) { in.tenor = Period(3900, Months); },
         "year 2349 out of bounds. It must be in [1901,2199]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in;
        c.change(in);
        EXPECT_EQ(error_text([&] { in.make(); }), c.message);
    }

    // Limits that pass the checks.
    for (const Period tenor : {Period(109207, Days), Period(15601, Weeks)}) {
        Inputs in;
        in.tenor = tenor;
        const std::string message = error_text([&] { in.make(); });
        EXPECT_NE(message, positive) << tenor;
        EXPECT_NE(message, "<no error>") << tenor;
    }
    Inputs at_the_limit;
    at_the_limit.settlement_days = 109207;
    EXPECT_NE(error_text([&] { at_the_limit.make(); }), "settlement days exceed the supported date range");
    Inputs fine;
    fine.base = index_with(Period(6, Months), 109207, fine.settings);
    EXPECT_NE(error_text([&] { fine.make(); }), "index fixing days exceed the supported date range");

    Inputs no_date;
    no_date.settings = std::make_shared<Settings>();
    no_date.base = Euribor::six_months({}, no_date.settings);
    no_date.other = Euribor::three_months(no_date.flat3, no_date.settings);
    EXPECT_EQ(error_text([&] { no_date.make(); }), "evaluation date is not set");
}

// From Wed 15 Feb 2023 spot is Fri 17 Feb 2023 and a 2Y swap ends Mon 17 Feb
// 2025. Forward from spot, the 6M leg's last period starts Sat 17 Aug 2024,
// rolled to Mon 19 Aug, whose index period ends Wed 19 Feb 2025; the 3M
// leg's starts Sun 17 Nov, rolled to Mon 18 Nov, whose index period ends Tue
// 18 Feb 2025. Par coupons forecast to their periods' ends instead.
TEST(IborIborBasisSwapRateHelper, DatesAndLegsOfEitherBootstrappedIndex) {
    const Date spot(17, 2, 2023), maturity(17, 2, 2025), six_month_end(19, 2, 2025);
    struct Case {
        std::string name;
        bool par_coupons;
        bool six_months_first;
        bool bootstrap_base_curve;
        Date latest;
    } cases[] = {
        {"indexed, 6M over 3M, base bootstrapped", false, true, true, six_month_end},
        {"indexed, 3M over 6M, other bootstrapped", false, false, false, six_month_end},
        {"par, 6M over 3M, other bootstrapped", true, true, false, maturity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = settings_on(Date(15, 2, 2023));
        settings->set_using_at_par_coupons(c.par_coupons);
        Handle<YieldTermStructure> own(flat(0.03));
        auto six = Euribor::six_months(own, settings);
        auto three = Euribor::three_months(own, settings);
        const auto base = c.six_months_first ? six : three;
        const auto other = c.six_months_first ? three : six;
        const auto helper = IborIborBasisSwapRateHelper::make(quote_of(0.001), Period(2, Years), 2,
                                                              calendars::target(), ModifiedFollowing, false, base,
                                                              other, own, c.bootstrap_base_curve);
        EXPECT_EQ(dates_of(*helper), (Dates{spot, maturity, c.latest, c.latest, c.latest}));

        // The bootstrapped index is a private copy; the other is the caller's.
        EXPECT_EQ(helper->bootstraps_base_curve(), c.bootstrap_base_curve);
        const auto& copied = c.bootstrap_base_curve ? helper->base_index() : helper->other_index();
        const auto& kept = c.bootstrap_base_curve ? helper->other_index() : helper->base_index();
        EXPECT_EQ(kept, c.bootstrap_base_curve ? other : base);
        EXPECT_NE(copied, c.bootstrap_base_curve ? base : other);
        EXPECT_EQ(copied->name(), (c.bootstrap_base_curve ? base : other)->name());
        EXPECT_TRUE(copied->forwarding().is_empty());

        // Leg 0 on the base index, leg 1 on the other; 100 each.
        const Swap& swap = *helper->swap();
        EXPECT_EQ(swap.payer(), (std::vector<double>{-1.0, 1.0}));
        EXPECT_EQ(swap.leg(0).size(), c.six_months_first ? 4u : 8u);
        EXPECT_EQ(swap.leg(1).size(), c.six_months_first ? 8u : 4u);
        for (std::size_t leg = 0; leg < 2; ++leg) {
            const auto& coupon = std::dynamic_pointer_cast<IborCoupon>(swap.leg(leg).front());
            ASSERT_NE(coupon, nullptr);
            EXPECT_EQ(coupon->ibor_index(), leg == 0 ? helper->base_index() : helper->other_index());
            EXPECT_EQ(coupon->nominal(), 100.0);
            EXPECT_EQ(coupon->accrual_start_date(), spot);
            EXPECT_EQ(swap.leg(leg).back()->date(), maturity);
        }
    }
}

// With the bootstrapped curve, the other index's curve and the discount
// curve all one flat curve, both legs are worth the same: exactly with par
// coupons, whose values telescope to D(spot) - D(maturity); within the
// mismatch between coupon and index periods with indexed ones.
TEST(IborIborBasisSwapRateHelper, OneCurveForEverythingImpliesNoSpread) {
    for (const bool par : {true, false}) {
        for (const bool bootstrap_base_curve : {true, false}) {
            SCOPED_TRACE(par ? "par" : "indexed");
            auto settings = settings_on(jan15);
            settings->set_using_at_par_coupons(par);
            const auto curve = flat(0.03);
            Handle<YieldTermStructure> same(curve);
            const auto helper = IborIborBasisSwapRateHelper::make(
                quote_of(0.0), Period(5, Years), 2, calendars::target(), ModifiedFollowing, false,
                Euribor::three_months(same, settings), Euribor::six_months(same, settings), same,
                bootstrap_base_curve);
            helper->set_term_structure(curve);
            EXPECT_NEAR(helper->implied_quote(), 0.0, par ? 1e-15 : 1e-6);
            EXPECT_NEAR(helper->quote_error(), 0.0, par ? 1e-15 : 1e-6);
        }
    }
}

// A curve fitted to one basis helper refits after each of its inputs moves:
// the quote, the evaluation date, a fixing of the bootstrapped index, the
// other index's curve and the discount curve, each relinked.
TEST(IborIborBasisSwapRateHelper, CurvesRefitWhenAnyInputMoves) {
    Inputs in;
    auto quote = std::make_shared<SimpleQuote>(0.001);
    in.quote = QuoteHandle(quote);
    Handle<YieldTermStructure> forecast(flat(0.03));
    in.other = Euribor::three_months(forecast, in.settings);
    in.discount = Handle<YieldTermStructure>(flat(0.03));
    const auto helper = in.make();
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    const std::shared_ptr<Swap> first = helper->swap();

    struct Step {
        std::string name;
        std::function<void()> move;
    } steps[] = {
        {"quote", [&] { quote->set_value(0.0015); }},
        {"evaluation date", [&] { in.settings->set_evaluation_date(Date(16, 1, 2024)); }},
        // Through the caller's index: the copy shares its settings.
        {"fixing", [&] { in.base->add_fixing(Date(12, 1, 2024), 0.039); }},
        {"other curve", [&] { forecast.link_to(flat(0.035)); }},
        {"discount curve", [&] { in.discount.link_to(flat(0.025)); }},
    };
    curve->discount(0.1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(error_text([&] { EXPECT_LT(std::abs(helper->quote_error()), 1e-12); }), "<no error>");
        ASSERT_TRUE(curve->is_calculated());
        const double node = curve->data().back();
        const int updates = observer->updates;
        s.move();
        EXPECT_GT(observer->updates, updates);
        EXPECT_FALSE(curve->is_calculated());
        EXPECT_EQ(error_text([&] { EXPECT_LT(std::abs(helper->quote_error()), 1e-12); }), "<no error>");
        if (s.name != "fixing") {
            EXPECT_NE(curve->data().back(), node);
        }
    }
    // From Tue 16 Jan spot is Thu 18 Jan.
    EXPECT_NE(helper->swap(), first);
    EXPECT_EQ(helper->earliest_date(), Date(18, 1, 2024));
}

TEST(IborIborBasisSwapRateHelper, AFailedRebuildNear2199KeepsTheSwapUntilOneSucceeds) {
    Inputs in;
    const auto helper = in.make();
    const auto curve = flat(0.03);
    helper->set_term_structure(curve);
    const Dates before = dates_of(*helper);
    const std::shared_ptr<Swap> swap = helper->swap();
    const double quote = helper->implied_quote();

    // Spot Wed 5 Jun 2199; a year on is 2200.
    in.settings->set_evaluation_date(Date(3, 6, 2199));
    const std::string range = "year 2200 out of bounds. It must be in [1901,2199]";
    ASSERT_TRUE(helper->last_error());
    EXPECT_EQ(helper->last_error()->message(), range);
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), range);
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), range);
    EXPECT_EQ(dates_of(*helper), before);
    EXPECT_EQ(helper->pillar_date(), Date(17, 1, 2025));
    EXPECT_EQ(helper->swap(), swap);

    // From Wed 2 Jan 2199 spot is Fri 4 Jan; three months still fit, and
    // so does the 6M leg's schedule, which generates a date one tenor on.
    in.tenor = Period(3, Months);
    in.settings->set_evaluation_date(Date(2, 1, 2199));
    const auto short_helper = in.make();
    EXPECT_EQ(short_helper->maturity_date(), Date(4, 4, 2199));
    EXPECT_TRUE(helper->last_error());

    in.settings->set_evaluation_date(jan15);
    EXPECT_FALSE(helper->last_error());
    EXPECT_EQ(dates_of(*helper), before);
    EXPECT_NE(helper->swap(), swap);
    EXPECT_DOUBLE_EQ(helper->implied_quote(), quote);
}

TEST(IborIborBasisSwapRateHelper, FromInputsTakesItsOwnIndexes) {
    Inputs in;
    const BasisSwapHelperInputs inputs{calendars::target(), in.quote,           in.discount, in.base, in.other,
                                       in.tenor,            in.settlement_days, ModifiedFollowing,
                                       false,               true};
    auto base = Euribor::six_months({}, in.settings);
    auto other = Euribor::three_months(in.flat3, in.settings);
    const auto helper = IborIborBasisSwapRateHelper::from_inputs(inputs, base, other);
    EXPECT_EQ(dates_of(*helper), dates_of(*in.make()));
    EXPECT_EQ(helper->other_index(), other);
    EXPECT_EQ(helper->quote().current_link(), in.quote.current_link());
    EXPECT_TRUE(helper->discount().shares_link_with(in.discount));
}

TEST(IborIborBasisSwapRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    Inputs in;
    testing::expect_curve_and_helper_freed(in.settings, [&] { return in.make(); });
    in.base->add_fixing(Date(12, 1, 2024), 0.039);
    in.flat3.link_to(flat(0.02));
}

}  // namespace
}  // namespace kestrone
