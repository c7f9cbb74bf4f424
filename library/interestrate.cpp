/*
 * Turns a rate under one of five compounding rules into the growth of one unit over a time, and a
 * growth over a time back into a rate. `compound_factor` and `implied_rate` switch on the same
 * five rules through paired helpers, so for a given convention the second undoes the first. The
 * date forms only turn two dates into a year fraction with a day counter first, and
 * `equivalent_rate` chains a factor into an implied rate.
 */
#include "interestrate.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

// The enumerator's integer value is taken as the number of periods per year.
double periods_per_year(Frequency frequency) noexcept { return static_cast<double>(static_cast<int>(frequency)); }

double simple_factor(double r, double t) {
    const double v = 1.0 + r * t;
    // Written as `!(v > 0)` so that a NaN factor is refused too; r = -0.5 over t = 2 gives v = 0
    // and fails.
    if (!(v > 0.0)) [[unlikely]]
        KS_FAIL("non-positive compound factor ({}) for rate {} at time {}", v, r, t);
    return v;
}

double compounded_factor(double r, double f, double t) {
    const double base = 1.0 + r / f;
    // A base at or below zero has no real power for a fractional exponent, and a NaN base is
    // caught the same way.
    if (!(base > 0.0)) [[unlikely]]
        KS_FAIL("non-positive compounding base ({}) for rate {} at frequency {}", base, r, f);
    return std::pow(base, f * t);
}

double simple_rate(double cf, double t) noexcept { return (cf - 1.0) / t; }

double compounded_rate(double cf, double f, double t) noexcept { return (std::pow(cf, 1.0 / (f * t)) - 1.0) * f; }

}  // namespace

InterestRate::InterestRate(double rate, DayCounter day_counter, Compounding compounding, Frequency frequency)
    : rate_(rate), day_counter_(std::move(day_counter)), compounding_(compounding), frequency_(frequency) {
    KS_REQUIRE(!takes_frequency(compounding) ||
                   (frequency != Frequency::NoFrequency && frequency != Frequency::Once),
               "frequency not allowed for this interest rate");
}

double InterestRate::compound_factor(double t) const {
    // Also refuses a NaN time, which a plain `t < 0` test would let through.
    if (!(t >= 0.0)) [[unlikely]]
        KS_FAIL("negative time ({}) not allowed", t);
    const double r = rate_;
    const double f = periods_per_year(frequency_);
    switch (compounding_) {
        case Compounding::Simple:
            return simple_factor(r, t);
        case Compounding::Compounded:
            return compounded_factor(r, f, t);
        case Compounding::Continuous:
            return std::exp(r * t);
        case Compounding::SimpleThenCompounded:
            // At exactly t = 1/f the simple branch is taken: with f = 2, t = 0.5 gives 1 + 0.5r
            // and t = 0.75 gives (1 + r/2)^1.5.
            return t <= 1.0 / f ? simple_factor(r, t) : compounded_factor(r, f, t);
        case Compounding::CompoundedThenSimple:
            // The mirror rule: compounded up to and including t = 1/f, simple beyond it.
            return t > 1.0 / f ? simple_factor(r, t) : compounded_factor(r, f, t);
    }
    // Reached only for a value outside the five enumerators.
    KS_STOP("unknown compounding {}", static_cast<std::uint32_t>(compounding_));
}

double InterestRate::compound_factor_between_dates(Date d1, Date d2, Date reference_start,
                                                  Date reference_end) const {
    KS_REQUIRE(d2 >= d1, "d1 ({}) later than d2 ({})", d1, d2);
    return compound_factor(day_counter_.year_fraction(d1, d2, reference_start, reference_end));
}

InterestRate InterestRate::implied_rate(double compound_factor, const DayCounter& day_counter,
                                        Compounding compounding, Frequency frequency, double t) {
    const double cf = compound_factor;
    KS_REQUIRE(cf > 0.0, "positive compound factor required");
    // Handled first because every formula below divides by t; here t = 0 is allowed and gives a
    // zero rate.
    if (cf == 1.0) {
        KS_REQUIRE(t >= 0.0, "non negative time ({}) required", t);
        return InterestRate(0.0, day_counter, compounding, frequency);
    }
    KS_REQUIRE(t > 0.0, "positive time ({}) required", t);
    const double f = periods_per_year(frequency);
    double r = 0.0;
    switch (compounding) {
        case Compounding::Simple:
            r = simple_rate(cf, t);
            break;
        case Compounding::Compounded:
            // With f = 2, t = 1 and cf = 1.1025: 1.1025^(1/2) = 1.05, so r = (1.05 - 1) * 2 = 0.1.
            r = compounded_rate(cf, f, t);
            break;
        case Compounding::Continuous:
            r = std::log(cf) / t;
            break;
        case Compounding::SimpleThenCompounded:
            r = t <= 1.0 / f ? simple_rate(cf, t) : compounded_rate(cf, f, t);
            break;
        case Compounding::CompoundedThenSimple:
            r = t > 1.0 / f ? simple_rate(cf, t) : compounded_rate(cf, f, t);
            break;
        default:
            KS_STOP("unknown compounding {}", static_cast<std::uint32_t>(compounding));
    }
    // The constructor still refuses a compounded rule with NoFrequency or Once, after r has been
    // computed.
    return InterestRate(r, day_counter, compounding, frequency);
}

InterestRate InterestRate::implied_rate_between_dates(double compound_factor, const DayCounter& day_counter,
                                                      Compounding compounding, Frequency frequency, Date d1,
                                                      Date d2,
                                                      std::optional<std::pair<Date, Date>> reference_period) {
    KS_REQUIRE(d2 >= d1, "d1 ({}) later than d2 ({})", d1, d2);
    // The reference dates reach the day counter only when a period is given.
    const double t = reference_period
                         ? day_counter.year_fraction(d1, d2, reference_period->first, reference_period->second)
                         : day_counter.year_fraction(d1, d2);
    return implied_rate(compound_factor, day_counter, compounding, frequency, t);
}

InterestRate InterestRate::equivalent_rate(Compounding compounding, Frequency frequency, double t) const {
    // The same t both grows the factor and recovers the new rate, so a negative t fails inside
    // `compound_factor`.
    return implied_rate(compound_factor(t), day_counter_, compounding, frequency, t);
}

std::vector<InterestRate> InterestRate::from_rates(std::span<const double> rates, const DayCounter& day_counter,
                                                   Compounding compounding, Frequency frequency) {
    std::vector<InterestRate> result;
    result.reserve(rates.size());
    // Each element passes the constructor's frequency check, so a bad frequency throws on the
    // first element.
    for (const double rate : rates) result.emplace_back(rate, day_counter, compounding, frequency);
    return result;
}

}  // namespace kestrone
