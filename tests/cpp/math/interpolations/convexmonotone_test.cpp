#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/convexmonotone.hpp"

namespace {

using namespace kestrone;
using V = std::vector<double>;

const double nan = std::numeric_limits<double>::quiet_NaN();

void expect_error(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_NE(std::string(e.file()).find("math/interpolations/convexmonotone"), std::string::npos);
    }
}

// Composite Simpson rule of the interpolated function over [a, b].
double integral(const ConvexMonotoneInterpolation& f, double a, double b) {
    const int steps = 4000;
    const double h = (b - a) / steps;
    double sum = f.value(a) + f.value(b - 1e-15 * b);
    for (int k = 1; k < steps; ++k) sum += (k % 2 ? 4 : 2) * f.value(a + k * h);
    return sum * h / 3;
}

const V curve_x{0, 1, 2, 3, 5, 7, 10};
const V curve_y{0.9, 0.02, 0.025, 0.03, 0.028, 0.035, 0.034};

TEST(ConvexMonotoneInterpolation, EverySectionKeepsItsAverage) {
    struct Case {
        double quadraticity, monotonicity;
        bool force_positive;
    } cases[] = {{0, 0.7, false}, {0.3, 0.7, true}, {1, 0.7, false}, {0, 1, true}, {0.5, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quadraticity);
        const ConvexMonotone factory{c.quadraticity, c.monotonicity, c.force_positive};
        const auto f = factory.interpolate(curve_x, curve_y);
        ASSERT_EQ(f.section_helpers().size(), curve_x.size() - 1);
        for (std::size_t i = 1; i < curve_x.size(); ++i) {
            const double dx = curve_x[i] - curve_x[i - 1];
            // From the values, independently of the primitive formulas ...
            EXPECT_NEAR(integral(f, curve_x[i - 1], curve_x[i]) / dx, curve_y[i], 1e-9) << i;
            // ... and from the section's own primitive, up to its right end.
            const auto& h = f.section_helpers()[i - 1];
            EXPECT_NEAR((h.primitive(curve_x[i]) - h.primitive(curve_x[i - 1])) / dx, curve_y[i], 1e-14);
        }
        // The primitive is continuous and runs from 0.
        EXPECT_EQ(f.primitive(0), 0.0);
        EXPECT_NEAR(f.primitive(10), 0.02 + 0.025 + 0.03 + 2 * 0.028 + 2 * 0.035 + 3 * 0.034, 1e-14);
    }
}

TEST(ConvexMonotoneInterpolation, FirstYIsIgnoredAndTwoNodesAreFlat) {
    const ConvexMonotone factory{0.3, 0.7, true};
    V other = curve_y;
    other[0] = -123;
    const auto f = factory.interpolate(curve_x, curve_y);
    const auto g = factory.interpolate(curve_x, other);
    for (double v = 0; v <= 10; v += 0.37) EXPECT_EQ(f.value(v), g.value(v));

    auto two = factory.interpolate(V{1, 3}, V{7, 0.04});
    EXPECT_EQ(two.value(1), 0.04);
    EXPECT_EQ(two.value(2.5), 0.04);
    EXPECT_DOUBLE_EQ(two.primitive(2.5), 1.5 * 0.04);
    two.set_allow_extrapolation(true);
    EXPECT_EQ(two.value(9), 0.04);
    EXPECT_DOUBLE_EQ(two.primitive(9), 8 * 0.04);

    // Constant forwards: straight, flat sections.
    const auto flat = factory.interpolate(V{0, 1, 2, 4}, V{0, 0.03, 0.03, 0.03});
    for (const auto& h : flat.section_helpers())
        EXPECT_TRUE(std::holds_alternative<LinearSectionHelper>(h.kind()));
    EXPECT_DOUBLE_EQ(flat.value(3.3), 0.03);
    EXPECT_DOUBLE_EQ(flat.primitive(3.3), 0.099);
}

TEST(ConvexMonotoneInterpolation, ForcePositiveKeepsTheCurveNonNegative) {
    const V x{0, 1, 2, 3, 4, 5};
    const V y{0, 0.05, 0.001, 0.05, 0.0005, 0.04};
    double lowest_free = 1, lowest_positive = 1;
    for (double q : {0.0, 0.3, 1.0}) {
        const auto free = ConvexMonotone{q, 0.7, false}.interpolate(x, y);
        const auto positive = ConvexMonotone{q, 0.7, true}.interpolate(x, y);
        for (double v = 0; v <= 5; v += 0.001) {
            lowest_free = std::min(lowest_free, free.value(v));
            const double p = positive.value(v);
            lowest_positive = std::min(lowest_positive, p);
            EXPECT_GE(p, -1e-15) << "q " << q << " at " << v;
        }
        for (std::size_t i = 1; i < x.size(); ++i)
            EXPECT_NEAR(integral(positive, x[i - 1], x[i]), y[i], 1e-8) << q << " " << i;
    }
    // Without the flag the same data dip below zero.
    EXPECT_LT(lowest_free, 0.0);
    EXPECT_GE(lowest_positive, 0.0);
}

TEST(ConvexMonotoneInterpolation, PositiveQuadraticSplitsOnlyWhenItWouldDipBelowZero) {
    // End values 0.04 and average 0.005: the plain quadratic 0.21 u^2 - 0.21 u
    // + 0.04 reaches -0.0125 at u = 0.5. The quadratic with the same ends that
    // touches zero has average (fP + fN - sqrt(fP fN)) / 3 = 0.04 / 3, so it
    // is squeezed by r = 0.005 / (0.04 / 3) = 0.375 onto [0, 0.1875] and
    // [0.8125, 1], with zero between.
    const PositiveQuadraticSectionHelper dip(0, 1, 0.04, 0.04, 0.005, 0);
    EXPECT_TRUE(dip.split);
    EXPECT_NEAR(dip.r, 0.375, 1e-15);
    EXPECT_NEAR(dip.x2, 0.1875, 1e-15);
    EXPECT_NEAR(dip.x3, 0.8125, 1e-15);
    EXPECT_EQ(dip.value(0.5), 0.0);
    EXPECT_NEAR(dip.value(0), 0.04, 1e-15);
    EXPECT_NEAR(dip.value(1), 0.04, 1e-15);
    EXPECT_NEAR(dip.value(0.1875), 0.0, 1e-15);
    EXPECT_NEAR(dip.primitive(1), 0.005, 1e-15);
    for (double u = 0; u <= 1; u += 0.01) EXPECT_GE(dip.value(u), -1e-16);

    // One end forward floored to 0 (as force_positive does at the curve's
    // ends), the other 0.04, average 0.004: the plain quadratic dips, the one
    // touching zero has average 0.04 / 3, so r = 0.3. Rising: a = 0.04, b = 0,
    // vertex at u = 0, zero on [0, 0.7], then 0.04 u'^2 with u' = 1 - (1 - u)
    // / 0.3 (0.01 at u = 0.85). Falling: 0.04 u^2 - 0.08 u + 0.04 on u / 0.3,
    // 0.01 at u = 0.15, zero on [0.3, 1].
    struct EndAtZero {
        double f_prev, f_next, x2, x3, probe, at_probe;
    } ends[] = {{0.0, 0.04, 0.0, 0.7, 0.85, 0.01}, {0.04, 0.0, 0.3, 1.0, 0.15, 0.01}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.f_prev);
        const PositiveQuadraticSectionHelper h(0, 1, e.f_prev, e.f_next, 0.004, 0);
        EXPECT_TRUE(h.split);
        EXPECT_NEAR(h.r, 0.3, 1e-15);
        EXPECT_NEAR(h.x2, e.x2, 1e-15);
        EXPECT_NEAR(h.x3, e.x3, 1e-15);
        EXPECT_EQ(h.value(0.5), 0.0);
        EXPECT_NEAR(h.value(e.probe), e.at_probe, 1e-15);
        EXPECT_NEAR(h.primitive(1), 0.004, 1e-15);
        for (double u = 0; u <= 1; u += 0.01) EXPECT_GE(h.value(u), -1e-16) << u;
    }

    // A straight section 0.0225 -> 0.0275 has real roots (outside the
    // section) but never dips: it stays as it is and keeps its average.
    const PositiveQuadraticSectionHelper line(1, 2, 0.0225, 0.0275, 0.025, 0.5);
    EXPECT_FALSE(line.split);
    EXPECT_NEAR(line.value(1.5), 0.025, 1e-15);
    EXPECT_NEAR(line.primitive(2) - line.primitive(1), 0.025, 1e-15);
}

TEST(ConvexMonotoneInterpolation, DegenerateSectionsStayFinite) {
    // A zero average between node forwards 0.01 and 0.01 (x = 0..3, y = 0.02,
    // 0, 0.02): every positive shape squeezes onto the section's ends with
    // zero width, so the section is 0 inside and its node keeps the forward.
    const V x{0, 1, 2, 3};
    for (double q : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(q);
        const auto f = ConvexMonotone{q, 0.7, true}.interpolate(x, V{0, 0.02, 0, 0.02});
        EXPECT_NEAR(f.value(1), 0.01, 1e-15);
        EXPECT_NEAR(f.value(1.5), 0.0, 1e-15);
        EXPECT_NEAR(f.primitive(1), 0.02, 1e-15);
        EXPECT_NEAR(f.primitive(1.5), 0.02, 1e-15);
        EXPECT_NEAR(f.primitive(3), 0.04, 1e-15);
        // The last section averages 0 from the forward 0.01 down to the floored
        // end forward 0: the extrapolation continues flat at 0.
        auto g = ConvexMonotone{q, 0.7, true}.interpolate(x, V{0, 0.02, 0.02, 0});
        g.set_allow_extrapolation(true);
        EXPECT_NEAR(g.value(3), 0.0, 1e-15);
        EXPECT_NEAR(g.value(4), 0.0, 1e-15);
        EXPECT_NEAR(g.primitive(4), 0.04, 1e-15);
    }

    // Monotonicity 1 with the averages 0.02, 0.03, 0.03: the middle section
    // runs from the node forward 0.025 to 0.03, its own average, so eta = 0
    // and its left quadratic shrinks to the node, which keeps 0.025; inside,
    // the section is flat at 0.03.
    for (bool force_positive : {false, true}) {
        SCOPED_TRACE(force_positive);
        const auto f = ConvexMonotone{0, 1, force_positive}.interpolate(x, V{0, 0.02, 0.03, 0.03});
        EXPECT_NEAR(f.value(1), 0.025, 1e-15);
        EXPECT_NEAR(f.value(1.5), 0.03, 1e-15);
        EXPECT_NEAR(f.primitive(1), 0.02, 1e-15);
        EXPECT_NEAR(f.primitive(1.5), 0.035, 1e-15);
    }
}

TEST(ConvexMonotoneInterpolation, QuadraticityChoosesTheShapes) {
    const auto all_quadratic = ConvexMonotone{1, 0.7, false}.interpolate(curve_x, curve_y);
    for (const auto& h : all_quadratic.section_helpers())
        EXPECT_TRUE(std::holds_alternative<QuadraticSectionHelper>(h.kind()));
    const auto none = ConvexMonotone{0, 0.7, false}.interpolate(curve_x, curve_y);
    bool some_convex_monotone = false;
    for (const auto& h : none.section_helpers()) {
        EXPECT_FALSE(std::holds_alternative<BlendedSectionHelper>(h.kind()));
        some_convex_monotone = some_convex_monotone ||
                               !std::holds_alternative<QuadraticSectionHelper>(h.kind());
    }
    EXPECT_TRUE(some_convex_monotone);
    const auto mixed = ConvexMonotone{0.3, 0.7, false}.interpolate(curve_x, curve_y);
    bool some_blend = false;
    for (const auto& h : mixed.section_helpers())
        some_blend = some_blend || std::holds_alternative<BlendedSectionHelper>(h.kind());
    EXPECT_TRUE(some_blend);
}

TEST(ConvexMonotoneInterpolation, SectionChoiceAndRange) {
    auto f = ConvexMonotone{0.3, 0.7, true}.interpolate(curve_x, curve_y);
    // A node belongs to the section on its right.
    EXPECT_EQ(f.value(3), f.section_helpers()[3].value(3));
    EXPECT_EQ(f.value(10), f.extrapolation_helper().value(10));
    expect_error([&] { f.value(10.5); },
                 "interpolation range is [0, 10]: extrapolation at 10.5 not allowed");
    expect_error([&] { f.primitive(nan); }, "interpolation cannot be evaluated at NaN");
    f.set_allow_extrapolation(true);
    // Flat at the last section's end value, the primitive growing linearly.
    const double end = f.section_helpers().back().value(10);
    EXPECT_EQ(f.value(12), end);
    EXPECT_NEAR(f.primitive(12) - f.primitive(10), 2 * end, 1e-15);
    EXPECT_EQ(f.value(-1), f.section_helpers()[0].value(-1));
}

TEST(ConvexMonotoneInterpolation, FlatLastSection) {
    const ConvexMonotoneInterpolation f(curve_x, curve_y, 0.3, 0.7, true, true);
    EXPECT_TRUE(f.flat_last_section());
    EXPECT_TRUE(std::holds_alternative<FlatSectionHelper>(f.section_helpers().back().kind()));
    EXPECT_EQ(f.value(8.5), 0.034);
    const double p7 = 0.02 + 0.025 + 0.03 + 2 * 0.028 + 2 * 0.035;
    EXPECT_NEAR(f.primitive(8.5), p7 + 1.5 * 0.034, 1e-15);
    EXPECT_NEAR(f.primitive(10), p7 + 3 * 0.034, 1e-15);
}

TEST(ConvexMonotoneInterpolation, GrowingWindowContinuesFromTheSettledSections) {
    const ConvexMonotone factory{0.3, 0.7, true};
    const std::size_t final_size = curve_x.size();
    auto window = [&](std::size_t size, const ConvexMonotoneInterpolation* previous) {
        return factory.local_interpolate(std::span(curve_x).first(size),
                                         std::span(curve_y).first(size), 2, previous, final_size);
    };
    const auto first = window(3, nullptr);
    EXPECT_TRUE(first.flat_last_section());
    const auto second = window(4, &first);
    EXPECT_TRUE(second.flat_last_section());
    // The previous window settled one section (its last one was flat); the new
    // window starts its second section from that section's end value.
    EXPECT_NEAR(second.value(curve_x[1]), first.section_helpers()[0].next_value(), 1e-15);
    const auto third = window(5, &second);
    EXPECT_NEAR(third.value(curve_x[2]), second.section_helpers()[1].next_value(), 1e-15);

    auto last = window(final_size - 1, &third);
    const auto final_window = window(final_size, &last);
    EXPECT_FALSE(final_window.flat_last_section());
    for (std::size_t i = 1; i < final_size; ++i) {
        const auto& h = final_window.section_helpers()[i - 1];
        EXPECT_NEAR(h.primitive(curve_x[i]) - h.primitive(curve_x[i - 1]),
                    curve_y[i] * (curve_x[i] - curve_x[i - 1]), 1e-15);
    }

    expect_error([&] { window(4, nullptr); },
                 "a previous interpolation is required to grow the curve past the first "
                 "localisation window");
}

TEST(ConvexMonotoneInterpolation, ChecksInOrder) {
    struct Case {
        V x, y;
        double q, m;
        const char* message;
    } cases[] = {
        {{0, 1}, {1}, 2, 2, "x and y must have equal length (2 vs 1)"},
        {{0, 1}, {1, 2}, 2, 1.5, "monotonicity must lie between 0 and 1, got 1.5"},
        {{0, 1}, {1, 2}, 0.5, nan, "monotonicity must lie between 0 and 1, got NaN"},
        {{0, 1}, {1, 2}, -0.1, 0.5, "quadraticity must lie between 0 and 1, got -0.1"},
        {{0}, {1}, 0.5, 0.5,
         "single point provided, not supported by convex monotone method as first point is ignored"},
        {{0, nan}, {nan, 1}, 0.5, 0.5, "x values must be finite, got NaN"},
        {{0, 1}, {nan, 1}, 0.5, 0.5, "y values must be finite, got NaN"},
        {{1, 0}, {1, 1}, 0.5, 0.5, "x values must be strictly increasing"},
    };
    for (const auto& c : cases)
        expect_error([&] { ConvexMonotoneInterpolation(c.x, c.y, c.q, c.m, false); }, c.message);
    expect_error(
        [] { ConvexMonotoneInterpolation(V{0, 1, 2}, V{0, 1, 1}, 0.5, 0.5, false, false, ExistingHelpers{2, 1.0}); },
        "too many existing helpers have been supplied");
}

}  // namespace
