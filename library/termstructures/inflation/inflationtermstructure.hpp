#pragma once
// The interface of every inflation curve, zero-coupon or year-on-year, given
// by nodes or bootstrapped.
//
// An inflation curve is a term structure with a fixed reference date plus a
// base date (the last date whose fixing is known, normally before the
// reference date, so its time is negative), the publication frequency of the
// index it describes, an optional base rate and an optional seasonal
// correction. Its range checks are measured from the base date, not from the
// reference date: a date before the base date always fails, a date past the
// maximum date fails unless extrapolating.
//
// Rates are read two ways. By date: the date is snapped to the start of its
// inflation period, checked, turned into a time from the reference date, and
// the curve's raw rate there is corrected by the seasonality at the date as
// passed (so every day of one period reads one raw rate while the correction
// may still vary with the day). By time: checked and raw, never corrected,
// because a time names no date for the seasonal factors.
//
// Observation lags belong to the callers (indexes, instruments): a curve is
// read at dates already lagged.
//
// A curve whose base date or nodes come from a lazy calculation runs it
// through `calculate()` before its range checks; for a curve given by nodes
// that is a no-op.

#include <memory>
#include <optional>

#include "math/interpolations/linear.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/termstructure.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

class Seasonality;

class InflationTermStructure : public TermStructure {
  public:
    Frequency frequency() const noexcept { return frequency_; }

    // The base date; a curve that computes it lazily answers the null date
    // when that computation fails (`try_base_date` reports the failure).
    Date base_date() const;
    virtual Date try_base_date() const { return base_date_; }
    // The base date as last stored, without any calculation.
    Date stored_base_date() const noexcept { return base_date_; }
    // Throws "base rate not available" for a curve without one.
    double base_rate() const;

    const std::shared_ptr<const Seasonality>& seasonality() const noexcept { return seasonality_; }
    bool has_seasonality() const noexcept { return seasonality_ != nullptr; }
    // Installs a correction (null clears it) once it has passed its
    // consistency test against this curve, then runs `update`. A refused
    // correction is not installed: the previous one (or none) stays and
    // nobody is notified, so nothing that priced on the old correction is
    // left believing it current.
    void set_seasonality(std::shared_ptr<const Seasonality> seasonality);
    // Tests the installed correction: none passes; a failing test throws
    // "Seasonality inconsistent with inflation term structure" or the
    // correction's own error.
    void check_seasonality() const;

    // Tells the curve's observers that it changed. A lazily calculated curve
    // also forgets its results.
    virtual void update();
    // Brings a lazily calculated curve up to date, throwing its failure.
    virtual void calculate() const {}

    // Calculate first, then: a date before the base date fails ("date ({})
    // is before base date ({})") even when extrapolating; one past the
    // maximum date fails ("date ({}) is past max curve date ({})") unless
    // `extrapolate` or the curve's flag allows it.
    void check_inflation_range_date(Date date, bool extrapolate) const;
    // The same by time from the reference date: NaN or before the base
    // date's time fails ("time ({}) is before base date"); past the maximum
    // time "time ({}) is past max curve time ({})". No tolerance either way.
    // An infinite time is past the maximum even when extrapolating: no rate
    // is defined there.
    void check_inflation_range(double t, bool extrapolate) const;

    // How a curve hands itself to its seasonality.
    const InflationTermStructure& as_inflation_term_structure() const noexcept { return *this; }

  protected:
    InflationTermStructure(TermStructureBase base, Date base_date, Frequency frequency,
                           std::optional<double> base_rate, std::shared_ptr<const Seasonality> seasonality);

    // For a curve whose base date is the result of its calculation.
    void set_stored_base_date(Date date) const noexcept { base_date_ = date; }

    // The time from the reference date of the start of the inflation period
    // of `date`, after the date range check of that start.
    double checked_period_time(Date date, bool extrapolate) const;

  private:
    mutable Date base_date_;
    Frequency frequency_;
    std::optional<double> base_rate_;
    std::shared_ptr<const Seasonality> seasonality_;
};

class ZeroInflationTermStructure : public InflationTermStructure {
  public:
    // The annually compounded zero-coupon inflation rate at `t`, raw: no
    // range check, no seasonality.
    virtual double zero_rate_impl(double t) const = 0;
    // At the start of the inflation period of `date`, corrected by the
    // seasonality at `date` itself.
    double zero_rate_date(Date date, bool extrapolate = false) const;
    double zero_rate(double t, bool extrapolate = false) const {
        check_inflation_range(t, extrapolate);
        return zero_rate_impl(t);
    }

  protected:
    using InflationTermStructure::InflationTermStructure;
};

class YoYInflationTermStructure : public InflationTermStructure {
  public:
    // The inflation rate over the year ending at `t`, raw.
    virtual double yoy_rate_impl(double t) const = 0;
    double yoy_rate_date(Date date, bool extrapolate = false) const;
    double yoy_rate(double t, bool extrapolate = false) const {
        check_inflation_range(t, extrapolate);
        return yoy_rate_impl(t);
    }

  protected:
    using InflationTermStructure::InflationTermStructure;
};

// The rate of an inflation curve over linearly interpolated nodes: the
// interpolation up to the last node, then the last node's value continued
// along the last segment's slope. Below the first node (and at NaN) the
// interpolation's own range error; with no interpolation built "interpolation
// not set up: call setup_interpolation first".
inline double continued_inflation_rate(const InterpolatedCurve<Linear>& nodes, double t) {
    const LinearInterpolation& f = nodes.interpolation();
    const double last = f.x().back();
    if (!(t > last)) return f.value(t);
    return f.y().back() + (t - last) * f.slopes().back();
}

}  // namespace kestrone
