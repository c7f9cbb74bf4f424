#pragma once
// Seasonal corrections of inflation rates.
//
// A price index rises unevenly through the year; a seasonality turns a
// curve's smooth rate for a date into the rate its seasonal factors imply
// for the period holding that date. Curves call the correction from their
// by-date reads and test its consistency when it is installed (or when a
// curve is built with one). Of the calling curve a correction reads only its
// base date (`try_base_date`), its frequency and its day counter.
//
// Two corrections exist:
//  - multiplicative price factors, one per step of the seasonality's own
//    frequency (semiannual to daily) from its base date, repeating with the
//    length of the factor set (twelve monthly factors repeat every year,
//    twenty-four every two years);
//  - Kerkhof's twelve monthly factors that accumulate from the base month
//    to the month of the date, for zero-coupon rates only (J. Kerkhof,
//    "Inflation Derivatives Explained: Markets, Products, and Pricing",
//    Lehman Brothers Fixed Income Quantitative Research, 2005).

#include <cstdint>
#include <utility>
#include <vector>

#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

class InflationTermStructure;

class Seasonality {
  public:
    virtual ~Seasonality() = default;

    // The curve's zero rate `rate` at `date` (the date as the caller passed
    // it, not its period start), corrected.
    virtual double correct_zero_rate(Date date, double rate, const InflationTermStructure& curve) const = 0;
    virtual double correct_yoy_rate(Date date, double rate, const InflationTermStructure& curve) const = 0;
    // Whether the correction may sit on `curve`; may also throw its own
    // reason.
    virtual bool is_consistent(const InflationTermStructure& curve) const = 0;

  protected:
    Seasonality() = default;
    Seasonality(const Seasonality&) = default;
    Seasonality& operator=(const Seasonality&) = default;
};

class MultiplicativePriceSeasonality final : public Seasonality {
  public:
    // Checks, in this order: the frequency ("bad frequency specified: {},
    // only semi-annual through daily permitted."), an empty set ("no
    // seasonality factors given"), a count that is not a whole number of
    // years ("For frequency {} require multiple of {} factors {} were
    // given.").
    MultiplicativePriceSeasonality(Date seasonality_base_date, Frequency frequency,
                                   std::vector<double> seasonality_factors);

    Date seasonality_base_date() const noexcept { return base_date_; }
    Frequency frequency() const noexcept { return frequency_; }
    const std::vector<double>& seasonality_factors() const noexcept { return factors_; }

    // The factor covering `to`: factor 0 on the base date's step, counting
    // whole steps of the frequency forwards, or backwards (wrapping through
    // the set) for earlier dates. A step of weeks spans the period's length
    // in weeks, so a biweekly set advances once per two weeks.
    double seasonality_factor(Date to) const;

    // (1 + r) (f(d) / f(b))^(1/t) - 1, with d the start of the curve's
    // period of `date`, b the curve's base date and t the year fraction from
    // b to the start of this correction's period of d. The rate comes back
    // unchanged when both factors are equal.
    double correct_zero_rate(Date date, double rate, const InflationTermStructure& curve) const override;
    // (1 + r) f(date) / f(date - 1 year) - 1.
    double correct_yoy_rate(Date date, double rate, const InflationTermStructure& curve) const override;
    // A set longer than a year must repeat itself at whole years from the end
    // of the curve's base period; a factor that differs by 1e-5 or more
    // throws the pair in "seasonality is inconsistent with inflation term
    // structure, ...". Never answers false.
    bool is_consistent(const InflationTermStructure& curve) const override;

  private:
    // The factor of `to`, given the inflation period of `to` under this
    // set's frequency when that frequency steps in months.
    double factor_in(Date to, std::pair<Date, Date> period) const;

    Date base_date_;
    Frequency frequency_;
    std::vector<double> factors_;
    // One step of the frequency.
    Period step_;
    // Months from the start of the calendar to the base date's month.
    std::int64_t base_month_ = 0;
};

class KerkhofSeasonality final : public Seasonality {
  public:
    // Factor k (from 0) belongs to month k + 1; only the base date's month
    // is used. Throws "12 monthly seasonal factors needed for Kerkhof
    // Seasonality: got {}" for another count.
    KerkhofSeasonality(Date base_date, std::vector<double> factors);

    Date base_date() const noexcept { return base_date_; }
    const std::vector<double>& factors() const noexcept { return factors_; }

    // The product of the factors of the months after the earlier of the two
    // months up to the later one; its inverse when `to`'s month comes first.
    // 1 in the base month. Years play no part.
    double seasonality_factor(Date to) const;

    // D^(1/t) (1 + r) - 1, with D the factor of the start of the curve's
    // period of `date` and t the year fraction from the first day of the
    // curve's base month to that start. At t = 0 (a date of the curve's base
    // month) the rate comes back unchanged: no time has passed over which
    // the factor could accrue.
    double correct_zero_rate(Date date, double rate, const InflationTermStructure& curve) const override;
    // Throws "Seasonal Kerkhof model is not defined on YoY rates".
    double correct_yoy_rate(Date date, double rate, const InflationTermStructure& curve) const override;
    bool is_consistent(const InflationTermStructure& curve) const override;

  private:
    Date base_date_;
    std::vector<double> factors_;
};

}  // namespace kestrone
