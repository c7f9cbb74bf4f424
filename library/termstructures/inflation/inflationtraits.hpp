#pragma once
// Bootstrap traits of inflation curves (zero-coupon and year-on-year
// inflation rates at the nodes, node 0 on the curve's base date) and of the
// year-on-year optionlet volatility curve (volatilities, node 0 on its base
// date). The conventions of the yield traits hold
// (termstructures/bootstraptraits.hpp).
//
// What the traits read of their curves: `base_date()`; for year-on-year
// inflation `base_rate()`, and for optionlet volatilities
// `base_volatility()`, each throwing when the curve has none ("base rate not
// available", "base volatility, for base_date(), not set"). Both are read
// with the first node date, before the bootstrap installs any node.

#include <cstddef>
#include <span>

#include "termstructures/bootstraptraits.hpp"

namespace kestrone {

// Zero-coupon inflation rates. Node 0 repeats node 1.
//
// A cold bracket without a root widens at both ends, eight times at most:
// the lower end halves its distance to -100% each time (a rate at or below
// it would take the index to zero or below, where its level has no
// meaning), the upper end doubles, from [-0.5, 0.5] to [-1 + 2^-9, 128]
// (12,800% a year, beyond any inflation a market quotes). Every step is
// exact in doubles. A helper's quote error is monotone in its node: a
// year-on-year swap's rate is linear in the curve's rates, a zero-coupon
// swap's rises with them. Its root is then unique, and the widened cold
// search finds the one a warm solve finds.
struct ZeroInflationTraits {
    static constexpr std::size_t max_iterations = 40;
    static constexpr bool mirrors_first_node = true;
    // The ends of the widest cold bracket: -0.5 moved halfway to -1 eight
    // times, and 0.5 doubled eight times.
    static constexpr double widest_cold_rate = 128.0;
    static constexpr double lowest_cold_rate = -1.0 + 1.0 / 512.0;

    template <class Curve>
    static Date initial_date(const Curve& curve) {
        return curve.base_date();
    }
    template <class Curve>
    static double initial_value(const Curve&) {
        return 0.02;
    }
    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid);
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept {
        detail::set_node_mirrored(data, i, x);
    }
    static bool widen_cold_bracket(double& x_min, double& x_max) noexcept {
        if (!(x_max < widest_cold_rate)) return false;
        x_min = -1.0 + (1.0 + x_min) / 2.0;
        x_max = 2.0 * x_max;
        return true;
    }
    static bool within_cold_reach(double x) noexcept { return x >= lowest_cold_rate && x <= widest_cold_rate; }
};

// Year-on-year inflation rates, with the guesses, brackets and widening of
// zero-coupon rates. Node 0 stays at the curve's base rate.
struct YoYInflationTraits {
    static constexpr std::size_t max_iterations = 40;
    static constexpr bool mirrors_first_node = false;

    template <class Curve>
    static Date initial_date(const Curve& curve) {
        static_cast<void>(curve.base_rate());
        return curve.base_date();
    }
    template <class Curve>
    static double initial_value(const Curve& curve) {
        return curve.base_rate();
    }
    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid) {
        return ZeroInflationTraits::guess(i, times, data, valid);
    }
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
        return ZeroInflationTraits::min_value_after(i, times, data, valid);
    }
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
        return ZeroInflationTraits::max_value_after(i, times, data, valid);
    }
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept { data[i] = x; }
    static bool widen_cold_bracket(double& x_min, double& x_max) noexcept {
        return ZeroInflationTraits::widen_cold_bracket(x_min, x_max);
    }
    static bool within_cold_reach(double x) noexcept { return ZeroInflationTraits::within_cold_reach(x); }
};

// Year-on-year optionlet volatilities. Node 0 stays at the curve's base
// volatility. The bracket is the previous node's volatility plus or minus
// two points, floored at zero, with or without valid data.
struct YoYOptionletVolatilityTraits {
    static constexpr std::size_t max_iterations = 25;
    static constexpr bool mirrors_first_node = false;

    template <class Curve>
    static Date initial_date(const Curve& curve) {
        const Date base = curve.base_date();
        static_cast<void>(curve.base_volatility());
        return base;
    }
    template <class Curve>
    static double initial_value(const Curve& curve) {
        return curve.base_volatility();
    }
    // Cold: 0.002 at the first pillar, 0 after (the run pulls a guess on or
    // outside the bracket inside it).
    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid);
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept { data[i] = x; }
};

}  // namespace kestrone
