/*
 * Tests Settings as a context object: an evaluation date that notifies its observers, several
 * flags, and a store of fixings kept by index name with per-name observers. A CountingObserver
 * counts updates and can run an action while it is being notified. error_of expects errors raised
 * from library/settings.cpp. The fixing tests pin down the tolerance for duplicated dates, the
 * all-or-nothing handling of a list, and the refusal of non-finite values.
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "errors.hpp"
#include "testing/counting_observer.hpp"

namespace {

using kestrone::Date;
using kestrone::Settings;

using Counter = kestrone::testing::CountingObserver;

// Same helper as the InterestRate tests, but it expects the settings source file.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(std::string(e.file()), "library/settings.cpp");
        return e.message();
    }
    return "no error";
}

TEST(Settings, EvaluationDateNotifiesOnlyWhenItChanges) {
    auto settings = std::make_shared<Settings>();
    auto counter = std::make_shared<Counter>();
    std::optional<Date> seen;
    // Reads the date during notification, to check that the new value is already stored when
    // observers run.
    counter->action = [&] { seen = settings->evaluation_date(); };
    settings->evaluation_date_observable().register_observer(counter);

    // The date starts unset.
    EXPECT_FALSE(settings->evaluation_date().has_value());
    settings->set_evaluation_date(Date(15, 3, 2024));
    EXPECT_EQ(counter->updates, 1);
    EXPECT_EQ(seen, Date(15, 3, 2024));  // in place before the observers run
    // Setting the same date again sends no notification.
    settings->set_evaluation_date(Date(15, 3, 2024));
    EXPECT_EQ(counter->updates, 1);
    settings->set_evaluation_date(Date(18, 3, 2024));
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(error_of([&] { settings->set_evaluation_date(Date()); }),
              "the evaluation date cannot be the null date");
    // The refused null date leaves the previous date in place.
    EXPECT_EQ(settings->evaluation_date(), Date(18, 3, 2024));
}

TEST(Settings, FlagsStartValuesAndWritesNotifyNobody) {
    Settings settings;
    auto counter = std::make_shared<Counter>();
    settings.evaluation_date_observable().register_observer(counter);
    // Defaults: include_todays_cash_flows starts unset, using_at_par_coupons starts true, and the
    // other two flags start false. An optional flag can be reset to unset.
    EXPECT_FALSE(settings.include_todays_cash_flows().has_value());
    EXPECT_TRUE(settings.using_at_par_coupons());
    EXPECT_FALSE(settings.include_reference_date_events());
    EXPECT_FALSE(settings.todays_fixings_historic());
    settings.set_include_todays_cash_flows(true);
    settings.set_using_at_par_coupons(false);
    EXPECT_EQ(settings.include_todays_cash_flows(), true);
    EXPECT_FALSE(settings.using_at_par_coupons());
    settings.set_include_todays_cash_flows(std::nullopt);
    EXPECT_FALSE(settings.include_todays_cash_flows().has_value());
    settings.set_include_reference_date_events(true);
    settings.set_todays_fixings_historic(true);
    EXPECT_TRUE(settings.include_reference_date_events());
    EXPECT_TRUE(settings.todays_fixings_historic());
    // Flag writes never notify evaluation-date observers.
    EXPECT_EQ(counter->updates, 0);
}

TEST(Settings, FixingsAreStoredByNameAndNotified) {
    Settings settings;
    auto euribor = std::make_shared<Counter>();
    auto sofr = std::make_shared<Counter>();
    EXPECT_TRUE(settings.register_with_fixings("Euribor6M", euribor));
    // Registering the same observer twice for one name returns false the second time.
    EXPECT_FALSE(settings.register_with_fixings("Euribor6M", euribor));
    settings.register_with_fixings("SOFR", sofr);

    // Only observers of the named index are notified.
    settings.add_fixings("Euribor6M", {{Date(2, 1, 2024), 0.039}, {Date(1, 2, 2024), 0.0385}});
    EXPECT_EQ(euribor->updates, 1);
    EXPECT_EQ(sofr->updates, 0);
    EXPECT_EQ(settings.fixing("Euribor6M", Date(2, 1, 2024)), 0.039);
    EXPECT_FALSE(settings.fixing("Euribor6M", Date(3, 1, 2024)).has_value());
    EXPECT_FALSE(settings.fixing("euribor6M", Date(2, 1, 2024)).has_value());  // exact names
    // The last date is the latest date stored.
    EXPECT_EQ(settings.last_fixing_date("Euribor6M"), Date(1, 2, 2024));

    // An empty list still notifies; a name given no fixings has no last date.
    settings.add_fixings("SOFR", {});
    EXPECT_EQ(sofr->updates, 1);
    EXPECT_FALSE(settings.last_fixing_date("SOFR").has_value());
    EXPECT_FALSE(settings.last_fixing_date("unknown").has_value());
    EXPECT_FALSE(settings.fixing("unknown", Date(2, 1, 2024)).has_value());

    // The same value on a run of days.
    settings.add_fixings_for_range("CPI", Date(1, 1, 2024), 31, 310.3);
    EXPECT_EQ(settings.fixing("CPI", Date(17, 1, 2024)), 310.3);
    EXPECT_EQ(settings.last_fixing_date("CPI"), Date(31, 1, 2024));
    EXPECT_FALSE(settings.fixing("CPI", Date(1, 2, 2024)).has_value());

    // Separate contexts do not share fixings or dates.
    Settings other;
    EXPECT_FALSE(other.fixing("Euribor6M", Date(2, 1, 2024)).has_value());
    settings.set_evaluation_date(Date(2, 1, 2024));
    EXPECT_FALSE(other.evaluation_date().has_value());
}

TEST(Settings, DuplicatedFixingsMustAgreeWithinTolerance) {
    // 2024-01-01 is serial 45292: 124 years from 1900-01-01 (serial 1), with
    // 31 leap days counting 1900, so 124 * 365 + 31 + 1.
    const Date d(1, 1, 2024);
    ASSERT_EQ(d.serial_number(), 124 * 365 + 31 + 1);
    // A value within 42 epsilons, relative, of the stored one is accepted. Against zero the bound
    // is (42 eps)^2, about 8.7e-29, so 1e-30 passes and 1e-20 fails.
    const double eps = std::numeric_limits<double>::epsilon();
    struct Case {
        double stored;
        double added;
        bool accepted;
    } cases[] = {
        {0.03, 0.03, true},
        {0.03, 0.03 * (1 + 10 * eps), true},  // within 42 epsilons relative
        {0.03, 0.03 * (1 + 100 * eps), false},
        {1e-30, 0.0, true},                    // below (42 eps)^2 against zero
        {1e-20, 0.0, false},
        {1.25, 1.5, false},
    };
    for (const auto& c : cases) {
        Settings settings;
        auto counter = std::make_shared<Counter>();
        settings.register_with_fixings("X", counter);
        settings.add_fixings("X", {{d, c.stored}});
        if (c.accepted) {
            settings.add_fixings("X", {{d, c.added}});
            // An accepted duplicate notifies again, giving two updates.
            EXPECT_EQ(settings.fixing("X", d), c.added);  // the new value replaces the stored one
            EXPECT_EQ(counter->updates, 2);
        } else {
            const std::string message = error_of([&] { settings.add_fixings("X", {{d, c.added}}); });
            EXPECT_EQ(message, kestrone::format("duplicated fixing {} on Date { serial_number: 45292 } while {} is "
                                                "already present",
                                                c.added, c.stored));
            // A refused duplicate keeps the stored value and sends no notification.
            EXPECT_EQ(settings.fixing("X", d), c.stored);
            EXPECT_EQ(counter->updates, 1);
        }
    }
    // The same message appears with no observer registered.
    Settings settings;
    settings.add_fixings("X", {{d, 1.25}});
    EXPECT_EQ(error_of([&] { settings.add_fixings("X", {{d, 1.5}}); }),
              "duplicated fixing 1.5 on Date { serial_number: 45292 } while 1.25 is already present");
}

TEST(Settings, AContradictionAnywhereInTheListStoresNothing) {
    Settings settings;
    auto counter = std::make_shared<Counter>();
    settings.register_with_fixings("X", counter);
    const Date d1(1, 1, 2024), d2(2, 1, 2024), d3(3, 1, 2024);
    settings.add_fixings("X", {{d2, 0.02}});
    // d1 is new but d2 conflicts, so d1 is not stored either.
    EXPECT_EQ(error_of([&] { settings.add_fixings("X", {{d1, 0.01}, {d2, 0.05}}); }),
              "duplicated fixing 0.05 on Date { serial_number: 45293 } while 0.02 is already present");
    EXPECT_FALSE(settings.fixing("X", d1).has_value());
    // Two pairs of one list on the same date are checked against each other.
    EXPECT_EQ(error_of([&] { settings.add_fixings("X", {{d3, 0.01}, {d1, 0.01}, {d3, 0.03}}); }),
              "duplicated fixing 0.03 on Date { serial_number: 45294 } while 0.01 is already present");
    EXPECT_FALSE(settings.fixing("X", d3).has_value());
    EXPECT_FALSE(settings.fixing("X", d1).has_value());
    // Neither failed list notified the observer.
    EXPECT_EQ(counter->updates, 1);
    // Agreeing pairs on one date are accepted; the later one is kept.
    settings.add_fixings("X", {{d3, 0.01}, {d3, 0.01 * (1 + 1e-15)}});
    EXPECT_EQ(settings.fixing("X", d3), 0.01 * (1 + 1e-15));
}

TEST(Settings, NonFiniteFixingsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Settings settings;
    // The message names the index and gives the date in ISO form.
    EXPECT_EQ(error_of([&] { settings.add_fixings("X", {{Date(1, 1, 2024), nan}}); }),
              "non-finite fixing NaN for index \"X\" on 2024-01-01");
    EXPECT_EQ(error_of([&] { settings.add_fixings("X", {{Date(1, 1, 2024), 0.01}, {Date(2, 1, 2024), -inf}}); }),
              "non-finite fixing -inf for index \"X\" on 2024-01-02");
    // The valid first pair was not stored because the second pair failed.
    EXPECT_FALSE(settings.last_fixing_date("X").has_value());
}

}  // namespace
