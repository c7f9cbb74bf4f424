/*
 * Tests the element-wise helpers of Array (add, subtract, scaled, dot), the `+=` and `at` members
 * and the printed form. `stop_message` turns a kestrone::Stop raised by a call into its message,
 * so the tests can compare error text exactly. The cases cover left-to-right summation in `dot`,
 * empty arrays, size mismatches that leave the target unchanged, and the format of NaN, infinity
 * and small numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "format.hpp"
#include "math/array.hpp"

namespace {

using kestrone::Array;

// Returns the message of a Stop raised by `f`, or "no stop" if it returns normally. Other
// exception types pass through.
template <class F>
std::string stop_message(F&& f) {
    try {
        f();
    } catch (const kestrone::Stop& stop) {
        return stop.message();
    }
    return "no stop";
}

TEST(Array, AddScaledAndDot) {
    const Array a{1.0, 2.0, 3.0};
    const Array b{0.5, -1.0, 4.0};
    EXPECT_EQ(Array::add(a, b), (Array{1.5, 1.0, 7.0}));
    EXPECT_EQ(Array::subtract(a, b), (Array{0.5, 3.0, -1.0}));
    EXPECT_EQ(Array::scaled(a, -2.0), (Array{-2.0, -4.0, -6.0}));
    // 0.5 - 2 + 12
    EXPECT_EQ(Array::dot(a, b), 10.5);
    // Inputs are left alone.
    EXPECT_EQ(a, (Array{1.0, 2.0, 3.0}));
}

TEST(Array, DotSumsInIncreasingOrder) {
    // Left to right, 1e16 + 1 rounds to 1e16 and the ones are lost one at a
    // time; any other order would keep some of them.
    const Array a{1e16, 1.0, 1.0, -1e16};
    const Array ones{1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(Array::dot(a, ones), 0.0);
}

TEST(Array, EmptyArrays) {
    const Array empty;
    const double d = Array::dot(empty, empty);
    // The empty dot product is -0.0. `EXPECT_EQ` treats it as equal to 0.0, so its sign is checked
    // separately with `signbit`.
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(std::signbit(d));
    EXPECT_TRUE(Array::add(empty, empty).empty());
}

TEST(Array, SizeMismatchStops) {
    const Array a{1.0, 2.0, 3.0};
    const Array b{1.0, 2.0};
    EXPECT_EQ(stop_message([&] { Array::add(a, b); }), "array size mismatch: 3 and 2");
    EXPECT_EQ(stop_message([&] { Array::dot(b, a); }), "array size mismatch: 2 and 3");
    Array p{1.0, 2.0};
    // A failed `+=` must leave its target unchanged, as the next check shows.
    EXPECT_EQ(stop_message([&] { p += a; }), "array size mismatch: 2 and 3");
    EXPECT_EQ(p, (Array{1.0, 2.0}));
    // Index 2 equals the size, the first position out of range.
    EXPECT_EQ(stop_message([&] { (void)p.at(2); }), "array index 2 out of bounds for size 2");
}

TEST(Array, StepUpdateWithZeroLengthLeavesParameters) {
    // The unconstrained update p <- p + beta d.
    Array p{0.25, -3.0};
    const Array d{1e300, -7.0};
    // 1e300 × 0.0 is exactly 0.0, so even a huge direction adds nothing, and both parameters come
    // back bit for bit.
    p = Array::add(p, Array::scaled(d, 0.0));
    EXPECT_EQ(p, (Array{0.25, -3.0}));
}

TEST(Array, PrintedForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(kestrone::format("{}", Array{1.0, 2.5}), "Array { data: [1.0, 2.5] }");
    EXPECT_EQ(kestrone::format("{}", Array{}), "Array { data: [] }");
    // 1e-7 prints in fixed notation, not exponent form.
    EXPECT_EQ(kestrone::format("{}", Array{-3.0, 0.1, 1e-7}),
              "Array { data: [-3.0, 0.1, 0.0000001] }");
    EXPECT_EQ(kestrone::format("{}", Array{nan, -inf}), "Array { data: [NaN, -inf] }");
}

}  // namespace
