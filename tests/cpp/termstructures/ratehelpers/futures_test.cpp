// Futures helpers: the IMM and ASX start checks, the maturity of each
// constructor, the convexity adjustment and its notifications, fixed dates,
// and ownership.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "indexes/ibor/euribor.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::error_text;
using testing::jan15;
using testing::settings_on;
using enum FuturesType;

const DayCounter act360 = DayCounter::actual360();
const QuoteHandle no_adjustment;

QuoteHandle price(double value = 96.5) { return QuoteHandle(std::make_shared<SimpleQuote>(value)); }

std::shared_ptr<FuturesRateHelper> three_months_from(Date start, FuturesType type) {
    return FuturesRateHelper::make(price(), start, 3, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                   false, act360, no_adjustment, type);
}

TEST(FuturesRateHelper, StartDateChecks) {
    struct Case {
        Date start;
        FuturesType type;
        std::string message;  // empty: accepted
    } cases[] = {
        // Third Wednesdays, of a quarterly month and of another.
        {Date(20, 3, 2024), Imm, ""},
        {Date(17, 4, 2024), Imm, ""},
        {Date(15, 5, 2024), Imm, ""},
        // The fourth Wednesday, the second, and a Thursday on the 21st.
        {Date(22, 5, 2024), Imm, "2024-05-22 is not a valid IMM date"},
        {Date(14, 2, 2024), Imm, "2024-02-14 is not a valid IMM date"},
        {Date(21, 3, 2024), Imm, "2024-03-21 is not a valid IMM date"},
        // Second Fridays; the first and the third are refused, as is the
        // second Thursday.
        {Date(8, 3, 2024), Asx, ""},
        {Date(9, 2, 2024), Asx, ""},
        {Date(14, 6, 2024), Asx, ""},
        {Date(1, 3, 2024), Asx, "2024-03-01 is not a valid ASX date"},
        {Date(15, 3, 2024), Asx, "2024-03-15 is not a valid ASX date"},
        {Date(14, 3, 2024), Asx, "2024-03-14 is not a valid ASX date"},
        // An IMM date is no ASX date, and the other way round.
        {Date(20, 3, 2024), Asx, "2024-03-20 is not a valid ASX date"},
        {Date(8, 3, 2024), Imm, "2024-03-08 is not a valid IMM date"},
        {Date(21, 3, 2024), Custom, ""},
    };
    for (const Case& c : cases) {
        const std::string seen = error_text([&] { three_months_from(c.start, c.type); });
        EXPECT_EQ(seen, c.message.empty() ? "<no error>" : c.message) << c.start;
        // Every constructor checks the start first.
        const auto euribor = Euribor::three_months({}, settings_on(jan15));
        EXPECT_EQ(error_text([&] { FuturesRateHelper::from_index(price(), c.start, *euribor, no_adjustment, c.type); }),
                  seen);
        if (c.type != Custom) {
            EXPECT_EQ(error_text([&] {
                          FuturesRateHelper::from_end_date(price(), c.start, Date(), act360, no_adjustment, c.type);
                      }),
                      seen);
        }
    }
}

TEST(FuturesRateHelper, WindowOfEachConstructor) {
    const auto euribor = Euribor::three_months({}, settings_on(jan15));
    const auto euribor1m = Euribor::make(Period(1, TimeUnit::Months), {}, settings_on(jan15));
    using enum BusinessDayConvention;
    const Calendar target = calendars::target();
    struct Case {
        std::function<std::shared_ptr<FuturesRateHelper>()> make;
        Date start, maturity;
        double year_fraction;
    } cases[] = {
        // Fri 8 Mar + 3M = Sat 8 Jun, rolled forward to Mon 10 Jun.
        {[] { return three_months_from(Date(8, 3, 2024), Asx); }, Date(8, 3, 2024), Date(10, 6, 2024),
         94.0 / 360.0},
        // Rolled back instead under Preceding: Fri 7 Jun, 91 days.
        {[&] {
             return FuturesRateHelper::make(price(), Date(8, 3, 2024), 3, target, Preceding, false, act360,
                                            no_adjustment, Asx);
         },
         Date(8, 3, 2024), Date(7, 6, 2024), 91.0 / 360.0},
        // Thu 29 Feb (a month end) + 3M with the end-of-month rule: Fri 31
        // May, 92 days.
        {[&] {
             return FuturesRateHelper::make(price(), Date(29, 2, 2024), 3, target, ModifiedFollowing, true, act360,
                                            no_adjustment, Custom);
         },
         Date(29, 2, 2024), Date(31, 5, 2024), 92.0 / 360.0},
        // The index's calendar, convention and day counter, without the
        // end-of-month rule although the index has it: Tue 30 Apr + 1M = Thu
        // 30 May, not Fri 31 May.
        {[&] { return FuturesRateHelper::from_index(price(), Date(30, 4, 2024), *euribor1m, no_adjustment, Custom); },
         Date(30, 4, 2024), Date(30, 5, 2024), 30.0 / 360.0},
        // Thu 29 Feb + 1M = Good Friday, and ModifiedFollowing, finding Tue 2
        // Apr in the next month, rolls back to Thu 28 Mar.
        {[&] { return FuturesRateHelper::from_index(price(), Date(29, 2, 2024), *euribor1m, no_adjustment, Custom); },
         Date(29, 2, 2024), Date(28, 3, 2024), 28.0 / 360.0},
        {[&] { return FuturesRateHelper::from_index(price(), Date(20, 3, 2024), *euribor, no_adjustment, Imm); },
         Date(20, 3, 2024), Date(20, 6, 2024), 92.0 / 360.0},
        // The third IMM and ASX dates of any month after the start.
        {[] { return FuturesRateHelper::from_end_date(price(), Date(20, 3, 2024), Date(), act360, no_adjustment, Imm); },
         Date(20, 3, 2024), Date(19, 6, 2024), 91.0 / 360.0},
        {[] {
             return FuturesRateHelper::from_end_date(price(), Date(18, 12, 2024), Date(), act360, no_adjustment, Imm);
         },
         Date(18, 12, 2024), Date(19, 3, 2025), 91.0 / 360.0},
        {[] { return FuturesRateHelper::from_end_date(price(), Date(8, 3, 2024), Date(), act360, no_adjustment, Asx); },
         Date(8, 3, 2024), Date(14, 6, 2024), 98.0 / 360.0},
        // An explicit end is taken as it is.
        {[] {
             return FuturesRateHelper::from_end_date(price(), Date(20, 3, 2024), Date(21, 6, 2024), act360,
                                                     no_adjustment, Imm);
         },
         Date(20, 3, 2024), Date(21, 6, 2024), 93.0 / 360.0},
        {[] {
             return FuturesRateHelper::from_end_date(price(), Date(2, 4, 2024), Date(2, 7, 2024),
                                                     DayCounter::actual365_fixed(), no_adjustment, Custom);
         },
         Date(2, 4, 2024), Date(2, 7, 2024), 91.0 / 365.0},
    };
    for (const Case& c : cases) {
        const auto helper = c.make();
        EXPECT_EQ(helper->earliest_date(), c.start);
        for (const Date d : {helper->maturity_date(), helper->latest_relevant_date(), helper->pillar_date(),
                             helper->latest_date()})
            EXPECT_EQ(d, c.maturity) << c.start;
        EXPECT_DOUBLE_EQ(helper->year_fraction(), c.year_fraction) << c.start;
    }
}

// A window taken as given can end before it starts: a custom end, or no
// month from a Saturday rolled back to the Friday. The price still reads the
// curve at the start, which the latest relevant date reaches; the node stays
// on the maturity.
TEST(FuturesRateHelper, AWindowEndingBeforeItsStartReachesItsStart) {
    using enum BusinessDayConvention;
    const std::pair<std::shared_ptr<FuturesRateHelper>, Date> cases[] = {
        {FuturesRateHelper::from_end_date(price(), Date(20, 3, 2024), Date(10, 3, 2024), act360, no_adjustment,
                                          Custom),
         Date(10, 3, 2024)},
        {FuturesRateHelper::make(price(), Date(1, 6, 2024), 0, calendars::target(), Preceding, false, act360,
                                 no_adjustment, Custom),
         Date(31, 5, 2024)},
    };
    for (const auto& [helper, end] : cases) {
        EXPECT_EQ(helper->maturity_date(), end);
        EXPECT_EQ(helper->pillar_date(), end);
        EXPECT_EQ(helper->latest_relevant_date(), helper->earliest_date());
    }
}

TEST(FuturesRateHelper, RefusedWindows) {
    const Calendar target = calendars::target();
    const Date imm(20, 3, 2024);
    struct Case {
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {[] { FuturesRateHelper::from_end_date(price(), Date(2, 4, 2024), Date(), act360, no_adjustment, Custom); },
         "a Custom futures helper requires an explicit end date"},
        {[&] { FuturesRateHelper::from_end_date(price(), imm, imm, act360, no_adjustment, Imm); },
         "end date (2024-03-20) must be greater than start date (2024-03-20)"},
        {[] {
             FuturesRateHelper::from_end_date(price(), Date(8, 3, 2024), Date(7, 3, 2024), act360, no_adjustment,
                                              Asx);
         },
         "end date (2024-03-07) must be greater than start date (2024-03-08)"},
        // A length that a signed month count cannot hold never wraps into a
        // maturity before the start.
        {[&] {
             FuturesRateHelper::make(price(), imm, std::uint32_t{1} << 31, target,
                                     BusinessDayConvention::ModifiedFollowing, false, act360, no_adjustment, Imm);
         },
         "futures length in months exceeds supported range"},
        {[&] {
             FuturesRateHelper::make(price(), imm, UINT32_MAX, target, BusinessDayConvention::ModifiedFollowing, false,
                                     act360, no_adjustment, Imm);
         },
         "futures length in months exceeds supported range"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.make), c.message);
    // The largest signed count passes that check and leaves the dates.
    EXPECT_NE(error_text([&] {
                  FuturesRateHelper::make(price(), imm, INT32_MAX, target, BusinessDayConvention::ModifiedFollowing,
                                          false, act360, no_adjustment, Imm);
              }).find("[1901,2199]"),
              std::string::npos);

    // A custom end equal to the start is taken: no year fraction, and an
    // implied price that is not finite.
    const auto empty = FuturesRateHelper::from_end_date(price(), imm, imm, act360, no_adjustment, Custom);
    EXPECT_EQ(empty->year_fraction(), 0.0);
    const auto curve = std::make_shared<FlatForward>(jan15, 0.03, act360);
    empty->set_term_structure(curve);
    EXPECT_FALSE(std::isfinite(empty->implied_quote()));
}

// The implied price off a flat continuously compounded 3% on Actual/360,
// for the 92-day IMM window of 20 Mar to 20 Jun: 100 x (1 - (e^(0.03 x
// 92/360) - 1) / (92/360) - adjustment).
double flat_price(double adjustment) {
    const double tau = 92.0 / 360.0;
    return 100.0 * (1.0 - (std::expm1(0.03 * tau) / tau + adjustment));
}

TEST(FuturesRateHelper, ConvexityAdjustmentLowersThePriceAndMayBeUnset) {
    const auto euribor = Euribor::three_months({}, settings_on(jan15));
    const auto curve = std::make_shared<FlatForward>(jan15, 0.03, act360);
    const Date imm(20, 3, 2024);
    auto with = [&](QuoteHandle adjustment) {
        auto helper = FuturesRateHelper::from_index(price(), imm, *euribor, std::move(adjustment), Imm);
        helper->set_term_structure(curve);
        return helper;
    };
    const auto none = with(no_adjustment);
    const auto zero = with(QuoteHandle(std::make_shared<SimpleQuote>(0.0)));
    const auto positive = with(QuoteHandle(std::make_shared<SimpleQuote>(0.002)));
    const auto negative = with(QuoteHandle(std::make_shared<SimpleQuote>(-0.001)));
    EXPECT_EQ(none->convexity_adjustment(), 0.0);
    EXPECT_EQ(none->implied_quote(), zero->implied_quote());
    EXPECT_NEAR(none->implied_quote(), flat_price(0.0), 1e-12);
    EXPECT_NEAR(positive->implied_quote(), flat_price(0.002), 1e-12);
    EXPECT_NEAR(negative->implied_quote(), flat_price(-0.001), 1e-12);
    EXPECT_NEAR(positive->quote_error(), 96.5 - flat_price(0.002), 1e-12);

    // An unset convexity quote fails the adjustment and the implied price.
    const auto unset = with(QuoteHandle(std::make_shared<SimpleQuote>()));
    EXPECT_EQ(error_text([&] { unset->convexity_adjustment(); }), "invalid SimpleQuote");
    EXPECT_EQ(error_text([&] { unset->implied_quote(); }), "invalid SimpleQuote");
}

TEST(FuturesRateHelper, ConvexityQuoteNotifiesTheCurvesOnlyThroughARegisteredHandle) {
    auto settings = settings_on(jan15);
    testing::ShortEnd anchor(settings);
    auto euribor = Euribor::three_months({}, settings);
    auto registered_quote = std::make_shared<SimpleQuote>(0.001);
    auto silent_quote = std::make_shared<SimpleQuote>(0.001);
    QuoteHandle registered(registered_quote);
    const auto silent = QuoteHandle::new_unregistered(silent_quote);
    for (const QuoteHandle& adjustment : {registered, silent}) {
        const auto helper = FuturesRateHelper::from_index(price(96.4), Date(20, 3, 2024), *euribor, adjustment, Imm);
        const auto curve = anchor.curve_with(helper);
        auto observer = std::make_shared<CountingObserver>();
        curve->observable().register_observer(observer);
        const double before = curve->discount_date(Date(20, 6, 2024));
        const bool follows = adjustment.shares_link_with(registered);

        (follows ? registered_quote : silent_quote)->set_value(0.003);
        EXPECT_EQ(observer->updates, follows ? 1 : 0);
        EXPECT_EQ(curve->is_calculated(), !follows);
        // The helper reads the quote's current value either way.
        EXPECT_EQ(helper->convexity_adjustment(), 0.003);
        // A higher adjustment, at the same price, means a lower forward:
        // a higher discount factor at maturity once the curve refits.
        const double after = curve->discount_date(Date(20, 6, 2024));
        if (follows) {
            EXPECT_GT(after, before);
            EXPECT_LT(std::abs(helper->quote_error()), 1e-8);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // Relinking a registered handle notifies too.
    const auto helper = FuturesRateHelper::from_index(price(96.4), Date(20, 3, 2024), *euribor, registered, Imm);
    auto observer = std::make_shared<CountingObserver>();
    helper->observable().register_observer(observer);
    registered.link_to(std::make_shared<SimpleQuote>(0.0));
    EXPECT_EQ(observer->updates, 1);
}

TEST(FuturesRateHelper, DatesNeverFollowTheEvaluationDate) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::three_months({}, settings);
    auto quote = std::make_shared<SimpleQuote>(96.4);
    const auto helper = FuturesRateHelper::from_index(QuoteHandle(quote), Date(20, 3, 2024), *euribor, no_adjustment,
                                                      Imm);
    auto observer = std::make_shared<CountingObserver>();
    helper->observable().register_observer(observer);
    settings->set_evaluation_date(Date(1, 3, 2024));
    EXPECT_EQ(observer->updates, 0);
    EXPECT_EQ(helper->earliest_date(), Date(20, 3, 2024));
    EXPECT_EQ(helper->pillar_date(), Date(20, 6, 2024));
    quote->set_value(96.3);
    EXPECT_EQ(observer->updates, 1);
}

TEST(FuturesRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::three_months({}, settings);
    auto convexity = std::make_shared<SimpleQuote>(0.001);
    testing::expect_curve_and_helper_freed(settings, [&] {
        return FuturesRateHelper::from_index(price(96.4), Date(20, 3, 2024), *euribor, QuoteHandle(convexity), Imm);
    });
}

}  // namespace
}  // namespace kestrone
