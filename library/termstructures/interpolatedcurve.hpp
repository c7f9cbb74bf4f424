#pragma once
// The record held by every curve defined by values at dated nodes: node
// dates and times, node values, the interpolation built over them with its
// factory, an optional maximum date, and whether the values hold a finished
// bootstrap.
//
// The record is a template over the interpolation factory, so the holder's
// lookup calls the concrete interpolation directly and inlines it. The
// interpolation owns its own copies of the nodes: changing `times` or `data`
// has no effect until the interpolation is built again, and a refused
// rebuild keeps the interpolation in use.
//
// Bootstrapped curves change the record through three operations only:
// `reset_data` fills the values, `set_nodes` installs new dates and times
// (and drops the interpolation), `extend_interpolation` rebuilds the
// interpolation on the nodes solved so far. A rebuild reuses the storage of
// the previous interpolation, also of one that was dropped, so a bootstrap
// trial allocates nothing once the storage has grown to the node count.

#include <cstddef>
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
[[noreturn, gnu::cold]] void stop_node_past_end(std::size_t k, std::size_t times, std::size_t data);

// A factory that can rebuild an interpolation of its kind in place.
template <class Interpolator>
concept InPlaceInterpolator =
    requires(const Interpolator& factory, typename Interpolator::interpolation_type& target,
             std::span<const double> x) { factory.reinterpolate(target, x, x); };

}  // namespace detail

template <class Interpolator>
class InterpolatedCurve {
  public:
    using interpolator_type = Interpolator;
    using interpolation_type = typename Interpolator::interpolation_type;

    // No nodes, no interpolation, no maximum date, not valid: the record of a
    // curve that a bootstrap fills.
    explicit InterpolatedCurve(Interpolator interpolator = {}) : interpolator_(std::move(interpolator)) {}
    // The interpolation is not built yet.
    InterpolatedCurve(std::vector<double> times, std::vector<double> data, Interpolator interpolator = {},
                      std::vector<Date> dates = {})
        : dates_(std::move(dates)),
          times_(std::move(times)),
          data_(std::move(data)),
          interpolator_(std::move(interpolator)) {}

    static std::vector<double> times_from_dates(std::span<const Date> dates, Date reference,
                                                const DayCounter& day_counter) {
        return detail::times_from_dates(dates, reference, day_counter);
    }

    // Builds the interpolation from copies of all current nodes; on failure
    // the previous one (if any) stays.
    void setup_interpolation() { rebuild(times_, data_); }
    // Back to "not set up", for a user about to change the nodes. The
    // storage is kept for the next build.
    void drop_interpolation() noexcept { has_interpolation_ = false; }
    bool has_interpolation() const noexcept { return has_interpolation_; }

    // Throws "interpolation not set up: call setup_interpolation first".
    const interpolation_type& interpolation() const {
        if (!has_interpolation_) [[unlikely]]
            detail::fail_interpolation_not_set_up();
        return *interpolation_;
    }

    const std::vector<Date>& dates() const noexcept { return dates_; }
    const std::vector<double>& times() const noexcept { return times_; }
    const std::vector<double>& data() const noexcept { return data_; }
    // For users that refit the nodes; rebuild the interpolation afterwards.
    std::vector<double>& times() noexcept { return times_; }
    std::vector<double>& data() noexcept { return data_; }

    const Interpolator& interpolator() const noexcept { return interpolator_; }

    // The last date the curve answers without extrapolation, when it is not
    // the last node date.
    const std::optional<Date>& max_date() const noexcept { return max_date_; }
    void set_max_date(std::optional<Date> date) noexcept { max_date_ = date; }

    // The values hold a finished bootstrap (the iterative bootstrap's test
    // for a warm start).
    bool valid() const noexcept { return valid_; }
    void set_valid(bool valid) noexcept { valid_ = valid; }

    // `n` copies of `value` become the node values, and the record is no
    // longer valid. The storage of the values is reused.
    void reset_data(double value, std::size_t n) {
        data_.assign(n, value);
        valid_ = false;
    }

    // Installs new node dates and times as they are, without any check of
    // their lengths, order or agreement with the values, and drops the
    // interpolation; the values, the maximum date and the valid flag stay.
    void set_nodes(std::vector<Date> dates, std::vector<double> times) noexcept {
        dates_ = std::move(dates);
        times_ = std::move(times);
        has_interpolation_ = false;
    }

    // Builds the interpolation on nodes 0 to k from copies of their times
    // and values. `k` past either list stops; a refused build returns the
    // factory's error and keeps the previous interpolation (or none).
    void extend_interpolation(std::size_t k) {
        if (k >= times_.size() || k >= data_.size()) [[unlikely]]
            detail::stop_node_past_end(k, times_.size(), data_.size());
        rebuild(std::span<const double>(times_.data(), k + 1), std::span<const double>(data_.data(), k + 1));
    }

    // Installs an interpolation built elsewhere (a windowed fit that keeps
    // state between its builds).
    void set_interpolation(interpolation_type interpolation) {
        interpolation_ = std::move(interpolation);
        has_interpolation_ = true;
    }

  private:
    void rebuild(std::span<const double> x, std::span<const double> y) {
        if constexpr (detail::InPlaceInterpolator<Interpolator>) {
            if (interpolation_) {
                interpolator_.reinterpolate(*interpolation_, x, y);
                has_interpolation_ = true;
                return;
            }
        }
        interpolation_ = interpolator_.interpolate(x, y);
        has_interpolation_ = true;
    }

    std::vector<Date> dates_;
    std::vector<double> times_;
    std::vector<double> data_;
    // Storage of the interpolation, kept while it is dropped.
    std::optional<interpolation_type> interpolation_;
    bool has_interpolation_ = false;
    Interpolator interpolator_;
    std::optional<Date> max_date_;
    bool valid_ = false;
};

}  // namespace kestrone
