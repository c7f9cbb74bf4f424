/*
 * Checks IterativeBootstrapOptions validation in two ways. A table of single and combined faults
 * is each applied to default options and passed to validate, and each case expects either no error
 * or one exact message. The combined cases fix the order of the checks: accuracy, then bounds,
 * then width, then the count limits, then the widening factors. A second test checks that
 * validated returns every field unchanged, including ones left unset or at their defaults, and
 * throws on the same faults as validate.
 */
#include "termstructures/iterativebootstrap/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

// Infinity and NaN probe the finiteness checks; NaN also fails every ordered comparison, so it
// cannot pass a range test by accident.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Messages are compared verbatim through error_text, so any change to the wording in validate must
// be made here too.
const std::string accuracy_message = "bootstrap accuracy must be finite and positive";
const std::string bounds_message = "bootstrap bounds must be finite";
const std::string width_message = "bootstrap minimum must be below maximum with finite width";
const std::string limits_message = "bootstrap attempt, fallback step, and evaluation limits must be positive";
const std::string factors_message = "bootstrap widening factors must be finite and at least one";

TEST(IterativeBootstrapOptions, ValidationRefusesTheFirstFaultInCheckOrder) {
    using O = IterativeBootstrapOptions;
    // Each case applies change to a default-constructed record and expects either the given
    // message or, when expected is empty, no error.
    struct Case {
        const char* name;
        std::function<void(O&)> change;
        std::string expected;  // empty: passes
    };
    // The lone bounds pass because the unset other side is not compared; a width of 1e308 -
    // (-1e308) overflows to infinity and is refused; -0.0 accuracy counts as not positive, while
    // 5e-324 is positive and passes.
    const Case cases[] = {
        {"defaults", [](O&) {}, ""},
        {"smallest subnormal accuracy", [](O& o) { o.accuracy = 5e-324; }, ""},
        {"zero accuracy", [](O& o) { o.accuracy = 0.0; }, accuracy_message},
        {"negative zero accuracy", [](O& o) { o.accuracy = -0.0; }, accuracy_message},
        {"negative accuracy", [](O& o) { o.accuracy = -1e-12; }, accuracy_message},
        {"infinite accuracy", [](O& o) { o.accuracy = inf; }, accuracy_message},
        {"NaN accuracy", [](O& o) { o.accuracy = nan; }, accuracy_message},
        {"-inf lower bound alone", [](O& o) { o.min_value = -inf; }, bounds_message},
        {"NaN upper bound alone", [](O& o) { o.max_value = nan; }, bounds_message},
        {"NaN upper bound with a lower one", [](O& o) { o.min_value = 0.0, o.max_value = nan; }, bounds_message},
        {"equal bounds", [](O& o) { o.min_value = 1.0, o.max_value = 1.0; }, width_message},
        {"reversed bounds", [](O& o) { o.min_value = 1.0, o.max_value = 0.5; }, width_message},
        {"width overflows", [](O& o) { o.min_value = -1e308, o.max_value = 1e308; }, width_message},
        {"lower bound alone", [](O& o) { o.min_value = 5.0; }, ""},
        {"upper bound alone", [](O& o) { o.max_value = -5.0; }, ""},
        {"no attempts", [](O& o) { o.max_attempts = 0; }, limits_message},
        {"no fallback steps", [](O& o) { o.dont_throw_steps = 0; }, limits_message},
        {"no evaluations", [](O& o) { o.max_evaluations = 0; }, limits_message},
        {"unit factors", [](O& o) { o.max_factor = 1.0, o.min_factor = 1.0; }, ""},
        {"shrinking upper factor", [](O& o) { o.max_factor = 0.5; }, factors_message},
        {"infinite lower factor", [](O& o) { o.min_factor = inf; }, factors_message},
        {"NaN upper factor", [](O& o) { o.max_factor = nan; }, factors_message},
        {"NaN lower factor", [](O& o) { o.min_factor = nan; }, factors_message},
        {"bad accuracy and no attempts", [](O& o) { o.accuracy = 0.0, o.max_attempts = 0; }, accuracy_message},
        {"bad bound and bad factor", [](O& o) { o.min_value = inf, o.min_factor = 0.0; }, bounds_message},
        {"no evaluations and bad factor", [](O& o) { o.max_evaluations = 0, o.max_factor = nan; }, limits_message},
    };
    for (const Case& c : cases) {
        O options;
        c.change(options);
        const std::string text = error_text([&] { O::validate(options); });
        // error_text yields "<no error>" when the call returns normally, which is what the empty
        // expectations map to.
        EXPECT_EQ(text, c.expected.empty() ? "<no error>" : c.expected) << c.name;
    }
}

// max_value and min_factor are left alone to show that an unset optional stays unset and a default
// (min_factor 2.0) is carried through.
TEST(IterativeBootstrapOptions, ValidatedHandsBackTheWholeRecord) {
    IterativeBootstrapOptions options;
    options.accuracy = 1e-10;
    options.min_value = -0.5;
    options.max_attempts = 3;
    options.max_factor = 1.5;
    options.dont_throw = true;
    options.dont_throw_steps = 7;
    options.max_evaluations = 42;
    const IterativeBootstrapOptions copy = IterativeBootstrapOptions::validated(options);
    EXPECT_EQ(copy.accuracy, 1e-10);
    EXPECT_EQ(copy.min_value, -0.5);
    EXPECT_FALSE(copy.max_value.has_value());
    EXPECT_EQ(copy.max_attempts, 3u);
    EXPECT_EQ(copy.max_factor, 1.5);
    EXPECT_EQ(copy.min_factor, 2.0);
    EXPECT_TRUE(copy.dont_throw);
    EXPECT_EQ(copy.dont_throw_steps, 7u);
    EXPECT_EQ(copy.max_evaluations, 42u);

    // The record is reused after one bad field is set, so only the limits check can fail here.
    options.max_attempts = 0;
    EXPECT_EQ(error_text([&] { IterativeBootstrapOptions::validated(options); }), limits_message);
}

}  // namespace
}  // namespace kestrone
