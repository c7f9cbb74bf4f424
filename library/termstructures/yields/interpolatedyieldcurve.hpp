#pragma once
// What the zero, discount and forward curves share: dated nodes over one
// interpolated curve record, the reference date taken from the first node,
// and the maximum date and time that follow from the nodes.

#include <optional>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedYieldCurve : public YieldTermStructure {
  public:
    // The record's maximum date if set, else the last node date.
    Date max_date() const override {
        if (curve_.max_date()) return *curve_.max_date();
        KS_STOP_UNLESS(!curve_.dates().empty(), "the constructor requires nodes");
        return curve_.dates().back();
    }
    // The last node time, the same year fraction the general rule computes,
    // without computing it on every query; a maximum date in the record (set
    // by a bootstrap that refits it) takes the general rule.
    double max_time() const override {
        return fixed_max_time_ && !curve_.max_date() ? curve_.times().back() : YieldTermStructure::max_time();
    }

    const std::vector<Date>& dates() const noexcept { return curve_.dates(); }
    const std::vector<double>& times() const noexcept { return curve_.times(); }
    const std::vector<double>& data() const noexcept { return curve_.data(); }
    const InterpolatedCurve<Interpolator>& curve() const noexcept { return curve_; }

  protected:
    // `make_record(dates)` checks the node values and builds the curve record
    // (holding the dates) with its interpolation.
    template <class MakeRecord>
    InterpolatedYieldCurve(std::vector<Date> dates, const DayCounter& day_counter, std::optional<Calendar> calendar,
                           MakeRecord&& make_record)
        : YieldTermStructure(TermStructureBase::with_reference_date(dates.empty() ? Date() : dates.front(),
                                                                    std::move(calendar), day_counter)),
          curve_(make_record(std::move(dates))),
          fixed_max_time_(!curve_.dates().front().is_null()) {}

  private:
    InterpolatedCurve<Interpolator> curve_;
    // The maximum time is the last node time (no explicit maximum date, and a
    // reference date that does not fail).
    bool fixed_max_time_;
};

}  // namespace kestrone
