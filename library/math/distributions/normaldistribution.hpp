#pragma once
// The normal distribution as pricing code needs it: the density, the
// cumulative distribution (through the error function, with an asymptotic
// series in the far lower tail) and the inverse of the standard cumulative
// distribution (Acklam's rational approximation, relative error below
// 1.15e-9, no refinement step).

#include <cmath>
#include <cstddef>

namespace kestrone {

// The density of N(average, sigma^2).
class NormalDistribution {
  public:
    NormalDistribution() = default;
    // sigma must be finite and positive.
    NormalDistribution(double average, double sigma);

    double density(double x) const noexcept {
        const double exponent = -(x - average_) * (x - average_) / denominator_;
        // Below exp(-690) the density is taken as 0 rather than a subnormal.
        return exponent <= -690.0 ? 0.0 : normalization_ * std::exp(exponent);
    }
    double operator()(double x) const noexcept { return density(x); }

    double average() const noexcept { return average_; }

  private:
    double average_ = 0.0;
    double normalization_ = 0.3989422804014327;  // 1 / (sigma sqrt(2 pi))
    double denominator_ = 2.0;                   // 2 sigma^2
    double variance_ = 1.0;                      // sigma^2, for the derivative
};

// The cumulative distribution of N(average, sigma^2).
class CumulativeNormalDistribution {
  public:
    CumulativeNormalDistribution() = default;
    // sigma must be finite and positive.
    CumulativeNormalDistribution(double average, double sigma);

    double value(double x) const noexcept;
    double operator()(double x) const noexcept { return value(x); }

  private:
    NormalDistribution standard_;  // evaluated at the standardised argument
    double average_ = 0.0;
    double sigma_ = 1.0;
};

// The inverse of the standard cumulative distribution. Throws for arguments
// outside (0, 1), except that arguments within 42 machine epsilons of 1 give
// the largest double and zeros and negatives smaller than machine epsilon in
// magnitude give minus the largest double.
double inverse_cumulative_normal(double x);

namespace detail {
// The same inverse, with NaN where inverse_cumulative_normal throws.
double inverse_cumulative_normal_or_nan(double x) noexcept;
// The same, in place on each of the n values, to the last bit: the central
// region a block of values at a time, in the vector units.
void inverse_cumulative_normal_or_nan(double* x, std::size_t n) noexcept;
[[noreturn]] void stop_inverse_cumulative_normal_domain();
}  // namespace detail

// The inverse cumulative distribution of N(mean, sigma^2) as a function
// object, the form the sequence generators take. The generators' uniforms lie
// strictly inside (0, 1), so an argument the inverse refuses is a stop, not
// an error.
struct InverseCumulativeNormal {
    double mean = 0.0;
    double sigma = 1.0;

    // The mapping cannot fail for a generator's uniforms.
    static constexpr bool may_fail = false;

    // mean + sigma * inverse_cumulative_normal(x); exactly the mean at 0.5.
    double value(double x) const {
        const double z = detail::inverse_cumulative_normal_or_nan(x);
        if (std::isnan(z)) [[unlikely]]
            detail::stop_inverse_cumulative_normal_domain();
        return mean + sigma * z;
    }
    double operator()(double x) const { return value(x); }

    // value of each of the n values, in place and in order.
    void values(double* x, std::size_t n) const {
        detail::inverse_cumulative_normal_or_nan(x, n);
        for (std::size_t i = 0; i < n; ++i) {
            if (std::isnan(x[i])) [[unlikely]]
                detail::stop_inverse_cumulative_normal_domain();
            x[i] = mean + sigma * x[i];
        }
    }
};

}  // namespace kestrone
