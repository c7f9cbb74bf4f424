#pragma once
// Bootstrap traits: for each quantity a curve's nodes can hold, where node 0
// sits, what every node starts at, where the solver starts for a node, the
// bracket it searches, how a value is written into the nodes and how many
// convergence passes are allowed. This module holds the yield quantities
// (discount factors, continuously compounded zero rates, instantaneous
// forward rates) with the discount factor each reads from its node
// interpolation.
//
// Traits are stateless types with static members, so the bootstrap run that
// is instantiated over them inlines every call. `guess`, `min_value_after`
// and `max_value_after` read node i (at least 1) and its neighbours from the
// whole current time and value lists; `valid` says the values hold a full
// earlier solution (a warm start, or any pass after the first), in which
// case the guess is the node's own value and the bracket spans the whole
// curve's range, pushed away from zero. They never fail, but may return
// non-finite values, which the run's bracket check and the solvers refuse.
// Times are year fractions from the curve's reference date.

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "time/date.hpp"

namespace kestrone {

namespace detail {

// The smallest and largest values, skipping NaN (+inf and -inf when there
// is nothing else).
double min_skipping_nan(std::span<const double> values) noexcept;
double max_skipping_nan(std::span<const double> values) noexcept;

[[noreturn, gnu::cold]] void stop_node_outside(std::size_t i, std::size_t times, std::size_t data);
[[noreturn, gnu::cold]] void fail_no_interpolation();

// Node i, with node i - 1 before it, must exist in both lists.
inline void check_node(std::size_t i, std::span<const double> times, std::span<const double> data) {
    if (i == 0 || i >= times.size() || i >= data.size()) [[unlikely]]
        stop_node_outside(i, times.size(), data.size());
}

// The valid-data bracket of the rate quantities: the smallest value halved
// (doubled when negative), the largest doubled (halved when negative).
inline double rate_floor(std::span<const double> data) noexcept {
    const double r = min_skipping_nan(data);
    return r < 0.0 ? 2.0 * r : r / 2.0;
}
inline double rate_cap(std::span<const double> data) noexcept {
    const double r = max_skipping_nan(data);
    return r < 0.0 ? r / 2.0 : 2.0 * r;
}

// Node i, and node 0 with it when i is 1: node 0 carries no value of its
// own and the curve is flat up to the first pillar.
inline void set_node_mirrored(std::span<double> data, std::size_t i, double x) noexcept {
    data[i] = x;
    if (i == 1) data[0] = x;
}

// Node 0 on the curve's reference date, and every node starting at
// `StartValue` on a cold start.
template <double StartValue>
struct ReferenceDateNodes {
    template <class Curve>
    static Date initial_date(const Curve& curve) {
        return curve.reference_date();
    }
    template <class Curve>
    static double initial_value(const Curve&) {
        return StartValue;
    }
};

// What the rate quantities (zero yields and instantaneous forwards) share
// for the bootstrap; they differ in the discount factor they read.
struct RateNodeTraits : ReferenceDateNodes<0.05> {
    static constexpr std::size_t max_iterations = 100;
    static constexpr bool mirrors_first_node = true;

    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid) {
        check_node(i, times, data);
        if (valid) return data[i];
        return i == 1 ? 0.05 : data[i - 1];
    }
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
        check_node(i, times, data);
        return valid ? rate_floor(data) : -1.0;
    }
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
        check_node(i, times, data);
        return valid ? rate_cap(data) : 1.0;
    }
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept { set_node_mirrored(data, i, x); }
};

}  // namespace detail

// Discount factors. Node 0 stays at 1. The cold bracket of a node is the set
// of discount factors whose continuously compounded forward over the new
// segment lies between -100% and +100%; the cold guess carries the previous
// node's average zero rate on.
struct Discount : detail::ReferenceDateNodes<1.0> {
    static constexpr std::size_t max_iterations = 100;
    static constexpr bool mirrors_first_node = false;
    // The discount factor at a time reads the interpolation at that time
    // alone (up to the last node).
    static constexpr bool local_values = true;

    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid) {
        detail::check_node(i, times, data);
        if (valid) return data[i];
        if (i == 1) return 1.0 / (1.0 + 0.05 * times[1]);
        return std::exp(std::log(data[i - 1]) / times[i - 1] * times[i]);
    }
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
        detail::check_node(i, times, data);
        if (valid) return detail::min_skipping_nan(data) / 2.0;
        return data[i - 1] * std::exp(-(times[i] - times[i - 1]));
    }
    // The same with or without valid data.
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool) {
        detail::check_node(i, times, data);
        return data[i - 1] * std::exp(times[i] - times[i - 1]);
    }
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept { data[i] = x; }

    // The interpolated discount factor up to the last node a; beyond it the
    // instantaneous forward at a, -D'(a)/D(a), held flat.
    template <class Interpolation>
    static double discount_impl(const Interpolation& interpolation, double t) {
        const double a = interpolation.x().back();
        if (t <= a) return interpolation.value(t);
        const double d_a = interpolation.value(a);
        return d_a * std::exp((t - a) * interpolation.derivative(a) / d_a);
    }
};

// Continuously compounded zero rates. Node 0 repeats node 1. Beyond the last
// node a the instantaneous forward there, z(a) + a z'(a), is held flat.
struct ZeroYield : detail::RateNodeTraits {
    static constexpr bool local_values = true;

    template <class Interpolation>
    static double discount_impl(const Interpolation& interpolation, double t) {
        const double a = interpolation.x().back();
        if (t <= a) return std::exp(-interpolation.value(t) * t);
        const double z_a = interpolation.value(a);
        const double z = (z_a * a + (t - a) * (z_a + a * interpolation.derivative(a))) / t;
        return std::exp(-z * t);
    }
};

// Instantaneous forward rates, with the bootstrap constants of zero rates.
// Node 0 repeats node 1. The discount factor integrates the forward from the
// reference date; beyond the last node a the forward at a is held flat.
struct ForwardRate : detail::RateNodeTraits {
    template <class Interpolation>
    static double discount_impl(const Interpolation& interpolation, double t) {
        const double a = interpolation.x().back();
        if (t <= a) return std::exp(-interpolation.primitive(t));
        return std::exp(-(interpolation.primitive(a) + (t - a) * interpolation.value(a)));
    }
};

}  // namespace kestrone
