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
struct ZeroInflationTraits {
    static constexpr std::size_t max_iterations = 40;
    static constexpr bool mirrors_first_node = true;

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
};

// Year-on-year inflation rates, with the guesses and brackets of zero-coupon
// rates. Node 0 stays at the curve's base rate.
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
