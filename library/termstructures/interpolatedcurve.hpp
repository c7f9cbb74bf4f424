#pragma once
// The record held by every curve defined by values at dated nodes: node times,
// node values, the interpolation built over them with its factory, and an
// optional explicit maximum date.
//
// The record is a template over the interpolation factory, so the holder's
// lookup calls the concrete interpolation directly and inlines it. The
// interpolation owns its own copies of the nodes: changing `times` or `data`
// has no effect until `setup_interpolation` builds it again, and a failed
// rebuild keeps the interpolation in use.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

namespace detail {

// Year fractions from `reference` to each date; refuses an empty list, dates
// that do not increase, and consecutive dates that the day counter maps to
// the same time.
std::vector<double> times_from_dates(std::span<const Date> dates, Date reference, const DayCounter& day_counter);

[[noreturn, gnu::cold]] void fail_interpolation_not_set_up();

}  // namespace detail

template <class Interpolator>
class InterpolatedCurve {
  public:
    using interpolator_type = Interpolator;
    using interpolation_type = typename Interpolator::interpolation_type;

    // The interpolation is not built yet.
    InterpolatedCurve(std::vector<double> times, std::vector<double> data, Interpolator interpolator = {})
        : times_(std::move(times)), data_(std::move(data)), interpolator_(std::move(interpolator)) {}

    static std::vector<double> times_from_dates(std::span<const Date> dates, Date reference,
                                                const DayCounter& day_counter) {
        return detail::times_from_dates(dates, reference, day_counter);
    }

    // Builds the interpolation from copies of the current nodes; on failure
    // the previous one (if any) stays.
    void setup_interpolation() { interpolation_ = interpolator_.interpolate(times_, data_); }
    // Back to "not set up", for a user about to change the nodes.
    void drop_interpolation() noexcept { interpolation_.reset(); }
    bool has_interpolation() const noexcept { return interpolation_.has_value(); }

    // Throws "interpolation not set up: call setup_interpolation first".
    const interpolation_type& interpolation() const {
        if (!interpolation_) [[unlikely]]
            detail::fail_interpolation_not_set_up();
        return *interpolation_;
    }

    const std::vector<double>& times() const noexcept { return times_; }
    const std::vector<double>& data() const noexcept { return data_; }
    // For users that refit the nodes; rebuild the interpolation afterwards.
    std::vector<double>& times() noexcept { return times_; }
    std::vector<double>& data() noexcept { return data_; }

    const Interpolator& interpolator() const noexcept { return interpolator_; }

    const std::optional<Date>& explicit_max_date() const noexcept { return explicit_max_date_; }
    void set_explicit_max_date(std::optional<Date> date) noexcept { explicit_max_date_ = date; }

  private:
    std::vector<double> times_;
    std::vector<double> data_;
    std::optional<interpolation_type> interpolation_;
    Interpolator interpolator_;
    std::optional<Date> explicit_max_date_;
};

}  // namespace kestrone
