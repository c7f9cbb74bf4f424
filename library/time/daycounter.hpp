#pragma once
// Day counters: a pair of dates as a day count and a year fraction under one
// market convention.
//
// A `DayCounter` is a value over a shared, immutable convention; copies share
// it and two day counters are equal when their names are. The conventions
// live in `time/daycounters/`; the factories below are the usual way in.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "time/date.hpp"

namespace kestrone {

class DayCounterImpl {
  public:
    virtual ~DayCounterImpl() = default;

    // The convention's name; the text lives as long as the convention.
    virtual std::string_view name() const = 0;
    virtual std::int32_t day_count(Date d1, Date d2) const = 0;
    // The reference period (either end may be null) is read only by
    // Actual/Actual (ISMA).
    virtual double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const = 0;
    // out[i] = year_fraction(dates[i], dates[i + 1]) without a reference
    // period, for out.size() consecutive periods (dates holds one more):
    // one call for a whole run of periods, such as a daily schedule.
    virtual void year_fractions(std::span<const Date> dates, std::span<double> out) const;

  protected:
    DayCounterImpl() = default;
    DayCounterImpl(const DayCounterImpl&) = default;
    DayCounterImpl& operator=(const DayCounterImpl&) = default;
};

// Isma and Bond select the ISMA rule; Isda, Historical and Actual365 the ISDA
// rule; Afb and Euro the AFB rule.
enum class ActualActualConvention : std::uint8_t {
    Isma = 0,
    Bond = 1,
    Isda = 2,
    Historical = 3,
    Actual365 = 4,
    Afb = 5,
    Euro = 6,
};

// Usa: US; BondBasis, Isma: Bond Basis; European, EurobondBasis: Eurobond
// Basis; Italian; German, Isda: ISDA; Nasd.
enum class Thirty360Convention : std::uint8_t {
    Usa = 0,
    BondBasis = 1,
    European = 2,
    EurobondBasis = 3,
    Italian = 4,
    German = 5,
    Isma = 6,
    Isda = 7,
    Nasd = 8,
};

class DayCounter {
  public:
    explicit DayCounter(std::shared_ptr<const DayCounterImpl> impl);

    static DayCounter actual360() { return actual360_with(false); }
    static DayCounter actual360_with(bool include_last);
    static DayCounter actual365_fixed();
    static DayCounter actual_actual(ActualActualConvention convention);
    // The termination date matters only to the ISDA kind (German, Isda),
    // which keeps a last-of-February end date unchanged when it is the
    // termination date.
    static DayCounter thirty360(Thirty360Convention convention, Date termination_date = Date());

    std::string_view name() const { return impl_->name(); }
    std::int32_t day_count(Date d1, Date d2) const { return impl_->day_count(d1, d2); }
    double year_fraction(Date d1, Date d2, Date ref_start = Date(), Date ref_end = Date()) const {
        return impl_->year_fraction(d1, d2, ref_start, ref_end);
    }
    // The fractions of consecutive periods, as `DayCounterImpl::year_fractions`.
    void year_fractions(std::span<const Date> dates, std::span<double> out) const {
        impl_->year_fractions(dates, out);
    }

    const std::shared_ptr<const DayCounterImpl>& impl() const noexcept { return impl_; }

    static bool eq(const DayCounter& a, const DayCounter& b) { return a.name() == b.name(); }
    friend bool operator==(const DayCounter& a, const DayCounter& b) { return eq(a, b); }

  private:
    std::shared_ptr<const DayCounterImpl> impl_;
};

void format_value(std::string& out, const DayCounter& day_counter);
std::ostream& operator<<(std::ostream& out, const DayCounter& day_counter);

}  // namespace kestrone
