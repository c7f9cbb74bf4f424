#pragma once
// The inverse of the Poisson cumulative distribution by sequential search
// (Devroye 1986, "Non-Uniform Random Variate Generation", section X.3.3,
// inversion by sequential search): the smallest count k whose cumulative
// probability, accumulated term by term in float64 from e^-lambda by the mass
// recurrence p_(k+1) = p_k lambda / (k + 1), reaches the uniform.

namespace kestrone {

namespace detail {
// Refuses a uniform outside [0, 1) (NaN included); defined with the Poisson
// generators, whose precondition it is.
[[noreturn]] void fail_poisson_uniform();
}  // namespace detail

class InverseCumulativePoisson {
  public:
    // A failed search or a bad uniform is an error, so the sequence generator
    // keeps its current sequence when one occurs.
    static constexpr bool may_fail = true;

    // lambda must be finite and positive (subnormals pass), with e^-lambda not
    // below the smallest normal double (lambda up to about 708.396): no rate
    // that passes can make `value` loop forever.
    explicit InverseCumulativePoisson(double lambda);

    // The count for x in [0, 1), as a double holding a whole number: 0 for
    // x = 0 (and -0) without a search, k itself when x equals the cumulative
    // probability of k exactly. An x above every sum the search can reach
    // ("too close to 1") is an error.
    double value(double x) const {
        if (!(x >= 0.0 && x < 1.0)) [[unlikely]]
            detail::fail_poisson_uniform();
        if (x == 0.0) return 0.0;
        return search(x);
    }
    double operator()(double x) const { return value(x); }

    double lambda() const noexcept { return lambda_; }

  private:
    double search(double x) const;

    double lambda_;
    double probability_of_zero_;  // e^-lambda
};

}  // namespace kestrone
