// The fixing rule, the fixing store access of an index and the composed name.

#include "indexes/interestrateindex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "indexes/ibor/euribor.hpp"
#include "indexes/iborindex.hpp"
#include "indexes/index_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::CountingObserver;
using testing::error_file;

// Used as the fixing date throughout, and the expected messages print it by serial, so changing it
// means changing those strings too.
const Date wednesday(27, 3, 2024);    // serial 45378
// A weekday closed on the calendar, so a rejection here comes from the holiday list and not from
// the weekend rule.
const Date good_friday(29, 3, 2024);  // serial 45380, a TARGET holiday
const Date next_week(3, 4, 2024);

// Euribor 6M fixed Wed 2024-03-27: value Tue 2024-04-02 (Good Friday and
// Easter Monday closed), maturity Wed 2024-10-02, 183 days. On a flat 3 %
// continuously compounded Actual/365 (Fixed) curve D(d1)/D(d2) = e^(0.03 *
// 183/365), and the index's Actual/360 fraction is 183/360.
const double forecast_on_wednesday = (std::exp(0.03 * 183.0 / 365.0) - 1.0) / (183.0 / 360.0);

// Each test gets its own Settings, so evaluation dates and stored fixings never carry over from
// one test to the next; the curve is a flat 3 % from 1 Mar 2024.
class FixingRule : public ::testing::Test {
  protected:
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    // Held through a Handle so that relinking it later reaches the index and, through it, its
    // observers.
    Handle<YieldTermStructure> curve{
        std::make_shared<FlatForward>(Date(1, 3, 2024), 0.03, DayCounter::actual365_fixed())};
    // The Euribor index forecasts off the handle above and reads and stores fixings through the
    // fixture's settings.
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(curve, settings);
};

TEST_F(FixingRule, ForecastIsTheSimpleForwardOverTheIndexDayCount) {
    settings->set_evaluation_date(wednesday);
    // Checks the closed-form constant against a literal with a tighter tolerance, so a drift in
    // the constant shows up apart from the index.
    EXPECT_NEAR(forecast_on_wednesday, 0.02981268678331873, 1e-17);
    EXPECT_NEAR(euribor->forecast_fixing(wednesday), 0.02981268678331873, 1e-15);
    // On the evaluation date with nothing stored, fixing falls back to the forecast.
    EXPECT_NEAR(euribor->fixing(wednesday), 0.02981268678331873, 1e-15);
}

// Validity of the date is checked first, so a holiday or a null date fails even when no evaluation
// date is set.
TEST_F(FixingRule, InvalidDateIsReportedBeforeTheMissingEvaluationDate) {
    euribor->add_fixing(wednesday, 0.03);  // a stored value does not make a holiday valid
    EXPECT_EQ(error_text([&] { euribor->fixing(good_friday); }),
              "Fixing date Date { serial_number: 45380 } is not valid");
    // A null date fails with the same message, printed with serial 0.
    EXPECT_EQ(error_text([&] { euribor->fixing(Date()); }), "Fixing date Date { serial_number: 0 } is not valid");
    // A valid date still fails once the reference date is needed to decide between past and
    // forecast.
    EXPECT_EQ(error_text([&] { euribor->fixing(wednesday); }),
              "no evaluation date set: an index fixing needs a reference date");
    // This error comes from the interest-rate layer, unlike the date-validity error in the later
    // test, which comes from the general index code.
    EXPECT_EQ(error_file([&] { euribor->fixing(wednesday); }), "library/indexes/interestrateindex.cpp");
    // Reading and storing past fixings need no evaluation date.
    EXPECT_EQ(euribor->past_fixing(wednesday), 0.03);
    EXPECT_EQ(euribor->past_fixing(Date(28, 3, 2024)), std::nullopt);
}

// With the evaluation date after the fixing date, the value must be stored, and forcing a forecast
// does not help: the flag only matters on the evaluation date itself.
TEST_F(FixingRule, PastDatesComeOnlyFromTheStore) {
    settings->set_evaluation_date(Date(15, 4, 2024));
    EXPECT_EQ(error_text([&] { euribor->fixing(wednesday); }),
              "Missing Euribor6M Actual/360 fixing for Date { serial_number: 45378 }");
    EXPECT_EQ(error_text([&] { euribor->fixing(wednesday, true); }),
              "Missing Euribor6M Actual/360 fixing for Date { serial_number: 45378 }");
    euribor->add_fixing(wednesday, 0.0391);
    EXPECT_EQ(euribor->fixing(wednesday), 0.0391);
}

// With the evaluation date the day before, a stored value is ignored and the forecast is used,
// whatever the historic-fixings setting.
TEST_F(FixingRule, FutureDatesAreAlwaysForecast) {
    settings->set_evaluation_date(Date(26, 3, 2024));
    euribor->add_fixing(wednesday, 0.05);
    EXPECT_NEAR(euribor->fixing(wednesday), forecast_on_wednesday, 1e-15);
    settings->set_todays_fixings_historic(true);
    EXPECT_NEAR(euribor->fixing(wednesday), forecast_on_wednesday, 1e-15);
}

// Traced from the table: a stored value wins unless a forecast is forced; with nothing stored, the
// forecast is used unless today's fixings count as historic and no forecast is forced, which gives
// the missing-fixing error.
TEST_F(FixingRule, OnTheEvaluationDate) {
    struct Case {
        bool stored;
        bool forecast_todays_fixing;
        bool todays_fixings_historic;
        std::optional<double> expected;  // none: the missing-fixing error
    };
    const double stored = 0.0375;
    const Case cases[] = {
        {true, false, false, stored},
        {true, true, false, forecast_on_wednesday},
        {true, false, true, stored},
        {true, true, true, forecast_on_wednesday},
        {false, false, false, forecast_on_wednesday},
        {false, true, false, forecast_on_wednesday},
        {false, true, true, forecast_on_wednesday},
        {false, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // New settings for each case, so the fixing stored by one case is not there in the next;
        // the fixture's settings are not used here.
        auto settings = std::make_shared<Settings>();
        settings->set_evaluation_date(wednesday);
        settings->set_todays_fixings_historic(c.todays_fixings_historic);
        auto index = Euribor::six_months(curve, settings);
        if (c.stored) index->add_fixing(wednesday, stored);
        // Printed on failure to show which of the eight cases went wrong.
        const std::string label = ::testing::PrintToString(c.stored) + " " +
                                  ::testing::PrintToString(c.forecast_todays_fixing) + " " +
                                  ::testing::PrintToString(c.todays_fixings_historic);
        if (c.expected) {
            EXPECT_NEAR(index->fixing(wednesday, c.forecast_todays_fixing), *c.expected, 1e-15) << label;
        } else {
            EXPECT_EQ(error_text([&] { index->fixing(wednesday, c.forecast_todays_fixing); }),
                      "Missing Euribor6M Actual/360 fixing for Date { serial_number: 45378 }")
                << label;
        }
    }
}

TEST_F(FixingRule, AddingFixingsChecksTheDateAndKeepsTheFirstOfTwoDifferentValues) {
    auto observer = std::make_shared<CountingObserver>();
    euribor->observable().register_observer(observer);

    // A null date gets its own message instead of the validity message used for holidays.
    EXPECT_EQ(error_text([&] { euribor->add_fixing(Date(), 0.03); }), "cannot add fixing on a null date");
    EXPECT_EQ(error_text([&] { euribor->add_fixing(good_friday, 0.03); }),
              "Date { serial_number: 45380 } is not a valid fixing date");
    // This rejection comes from the general index code, unlike the fixing-time check in the
    // earlier test.
    EXPECT_EQ(error_file([&] { euribor->add_fixing(good_friday, 0.03); }), "library/indexes/index.cpp");
    // Reading a past fixing checks the date the same way.
    EXPECT_EQ(error_text([&] { euribor->past_fixing(good_friday); }),
              "Date { serial_number: 45380 } is not a valid fixing date");
    // Failed additions notify no one.
    EXPECT_EQ(observer->updates, 0);

    euribor->add_fixing(wednesday, 0.03);
    EXPECT_EQ(observer->updates, 1);
    // Differs from 0.03 by only a few units in the last place, so it counts as the same fixing: it
    // replaces the stored value and notifies again.
    const double close = 0.03 * (1.0 + 4.0 * std::numeric_limits<double>::epsilon());
    euribor->add_fixing(wednesday, close);  // close: accepted, stored, notified
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(euribor->past_fixing(wednesday), close);

    // 0.031 is too far from the stored value: the addition fails, and the message prints the value
    // already held.
    EXPECT_EQ(error_text([&] { euribor->add_fixing(wednesday, 0.031); }),
              "duplicated fixing 0.031 on Date { serial_number: 45378 } while " + to_text(close) +
                  " is already present");
    EXPECT_EQ(euribor->past_fixing(wednesday), close);
    // The refused value leaves both the store and the observer count as they were.
    EXPECT_EQ(observer->updates, 2);

    // The store's own refusal of a non-finite value passes unchanged.
    EXPECT_EQ(error_file([&] { euribor->add_fixing(Date(28, 3, 2024), std::nan("")); }), "library/settings.cpp");
    // Nothing is kept for the date after the refusal.
    EXPECT_EQ(euribor->past_fixing(Date(28, 3, 2024)), std::nullopt);
}

TEST_F(FixingRule, NamesMatchWhateverTheirCase) {
    // Fixings stored under the composed name written in upper case.
    settings->add_fixings("EURIBOR6M ACTUAL/360", {{wednesday, 0.0312}});
    settings->set_evaluation_date(Date(15, 4, 2024));
    // The composed name "Euribor6M Actual/360" finds the upper-case entry, since lookups ignore
    // case.
    EXPECT_EQ(euribor->fixing(wednesday), 0.0312);

    // An index whose family name differs only in case shares the history and
    // hears of its additions; messages keep each name as composed.
    auto lower = std::make_shared<IborIndex>("euribor", Period(6, TimeUnit::Months), 2, Currency::eur(),
                                             calendars::target(), BusinessDayConvention::ModifiedFollowing, true,
                                             DayCounter::actual360(), curve, settings);
    // The displayed name keeps the family as given; only the store key is folded.
    EXPECT_EQ(lower->name(), "euribor6M Actual/360");
    EXPECT_EQ(lower->fixing(wednesday), 0.0312);
    auto observer = std::make_shared<CountingObserver>();
    euribor->observable().register_observer(observer);
    lower->add_fixing(Date(28, 3, 2024), 0.0313);
    // Adding through the lower-case index notifies observers of the original, because both watch
    // the same store entry.
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(euribor->fixing(Date(28, 3, 2024)), 0.0313);
    // 2 Apr lies before the 15 Apr evaluation date, so it is a past date with nothing stored, and
    // the message uses this index's own name.
    EXPECT_EQ(error_text([&] { lower->fixing(Date(2, 4, 2024)); }),
              "Missing euribor6M Actual/360 fixing for Date { serial_number: 45384 }");

    // Full Unicode upper-casing: sharp s meets SS.
    auto make = [&](const char* family) {
        return std::make_shared<IborIndex>(family, Period(1, TimeUnit::Weeks), 0, Currency::eur(),
                                           calendars::target(), BusinessDayConvention::Following, false,
                                           DayCounter::actual360(), curve, settings);
    };
    auto strasse = make("STRASSE");
    auto strasse_sharp = make("Stra\u00DFe");
    strasse->add_fixing(wednesday, 0.02);
    EXPECT_EQ(strasse_sharp->past_fixing(wednesday), 0.02);
    // The key is the whole composed name upper-cased, so the sharp s becomes SS and both indices
    // end up with the same key.
    EXPECT_EQ(strasse_sharp->core().fixings_key(), "STRASSE1W ACTUAL/360");
}

TEST_F(FixingRule, TheIndexPassesOnEvaluationDatesFixingsAndRelinking) {
    auto observer = std::make_shared<CountingObserver>();
    euribor->observable().register_observer(observer);
    settings->set_evaluation_date(wednesday);
    // A change of evaluation date reaches the index's observers.
    EXPECT_EQ(observer->updates, 1);
    settings->add_fixings("EURIBOR6M ACTUAL/360", {{Date(26, 3, 2024), 0.03}});
    // Fixings added under this index's key notify.
    EXPECT_EQ(observer->updates, 2);
    settings->add_fixings("EURIBOR3M ACTUAL/360", {{Date(26, 3, 2024), 0.03}});
    // Fixings for another tenor's key do not.
    EXPECT_EQ(observer->updates, 2);
    curve.link_to(std::make_shared<FlatForward>(Date(1, 3, 2024), 0.04, DayCounter::actual365_fixed()));
    // Relinking the curve handle notifies as well.
    EXPECT_EQ(observer->updates, 3);
    // 28 Mar is after the evaluation date, so this is a forecast, now on the relinked 4 % curve.
    EXPECT_NEAR(euribor->fixing(Date(28, 3, 2024)),
                // 28 Mar to 3 Apr (value) and 3 Oct (maturity): 183 days again
                (std::exp(0.04 * 183.0 / 365.0) - 1.0) / (183.0 / 360.0), 1e-15);
}

// Twelve-month multiples become years, other month counts stay as months, and a one-day tenor is
// labelled by its fixing days: 0 ON, 1 TN, 2 SN, with any other count falling back to 1D.
TEST(IndexName, TenorNormalisationAndLabel) {
    struct Case {
        Period tenor;
        int fixing_days;
        const char* name;
        Period tenor_after;
    };
    using enum TimeUnit;
    const Case cases[] = {
        {{12, Months}, 2, "X1Y Actual/360", {1, Years}},
        {{24, Months}, 2, "X2Y Actual/360", {2, Years}},
        {{18, Months}, 2, "X18M Actual/360", {18, Months}},
        {{6, Months}, 2, "X6M Actual/360", {6, Months}},
        {{7, Days}, 2, "X7D Actual/360", {7, Days}},
        {{2, Weeks}, 2, "X2W Actual/360", {2, Weeks}},
        {{1, Days}, 0, "XON Actual/360", {1, Days}},
        {{1, Days}, 1, "XTN Actual/360", {1, Days}},
        {{1, Days}, 2, "XSN Actual/360", {1, Days}},
        {{1, Days}, 3, "X1D Actual/360", {1, Days}},
        {{2, Days}, 0, "X2D Actual/360", {2, Days}},
    };
    // One Settings serves every case; the curve handle is left empty because only names and tenors
    // are checked.
    auto settings = std::make_shared<Settings>();
    for (const Case& c : cases) {
        IborIndex index("X", c.tenor, c.fixing_days, Currency::eur(), calendars::target(),
                        BusinessDayConvention::Following, false, DayCounter::actual360(), {}, settings);
        EXPECT_EQ(index.name(), c.name);
        // same_as compares unit and length, so the tenor is held in normalised form and not as it
        // was given.
        EXPECT_TRUE(index.tenor().same_as(c.tenor_after)) << c.name;
        EXPECT_EQ(index.family_name(), "X");
    }
}

}  // namespace
}  // namespace kestrone
