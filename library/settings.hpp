#pragma once
// The explicit evaluation context.
//
// There is no global evaluation date: a `Settings` holds the evaluation date,
// the convention flags and the store of past index fixings, and every curve,
// index, helper, instrument and engine keeps a shared reference to the one it
// was built with. Objects built against different `Settings` do not see each
// other's dates or fixings.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "patterns/observable.hpp"
#include "time/date.hpp"

namespace kestrone {

class Settings {
  public:
    using Fixing = std::pair<Date, double>;

    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::optional<Date> evaluation_date() const noexcept { return evaluation_date_; }
    // Notifies the evaluation-date observers, after the date is in place, when
    // it differs from the current one (or there was none). The null date is
    // refused.
    void set_evaluation_date(Date date);
    Observable& evaluation_date_observable() const noexcept { return evaluation_date_observable_; }

    // Unset lets each pricing site apply its own default. Writing notifies nobody.
    std::optional<bool> include_todays_cash_flows() const noexcept { return include_todays_cash_flows_; }
    void set_include_todays_cash_flows(std::optional<bool> flag) noexcept { include_todays_cash_flows_ = flag; }
    // Par (true) or indexed (false) forecasting of IBOR coupons, read at
    // every forecast of a coupon. Writing notifies nobody.
    bool using_at_par_coupons() const noexcept { return using_at_par_coupons_; }
    void set_using_at_par_coupons(bool flag) noexcept { using_at_par_coupons_ = flag; }
    // When true, an event or cash flow dated on the reference date counts as
    // still to come. False at creation; the library never sets it. Writing
    // notifies nobody.
    bool include_reference_date_events() const noexcept { return include_reference_date_events_; }
    void set_include_reference_date_events(bool flag) noexcept { include_reference_date_events_ = flag; }
    // When true, an index fixing dated on the evaluation date must come from
    // the fixing store. False at creation; the library never sets it. Writing
    // notifies nobody.
    bool todays_fixings_historic() const noexcept { return todays_fixings_historic_; }
    void set_todays_fixings_historic(bool flag) noexcept { todays_fixings_historic_ = flag; }

    // Stores the fixings of an index and notifies the index's observers, also
    // for an empty list. A fixing on a date that already has one (stored
    // before, or earlier in the same list) must agree with it within 42
    // machine epsilons and then replaces it; otherwise nothing is stored and
    // the call throws. Non-finite values are refused.
    void add_fixings(std::string_view name, std::span<const Fixing> fixings);
    void add_fixings(std::string_view name, std::initializer_list<Fixing> fixings) {
        add_fixings(name, std::span<const Fixing>(fixings.begin(), fixings.size()));
    }
    // The same value on `days` consecutive days from `first`.
    void add_fixings_for_range(std::string_view name, Date first, std::size_t days, double value);

    std::optional<double> fixing(std::string_view name, Date date) const;
    std::optional<Date> last_fixing_date(std::string_view name) const;

    // The index's observable, created on first use.
    std::shared_ptr<Observable> fixings_observable(std::string_view name);
    bool register_with_fixings(std::string_view name, const std::shared_ptr<Observer>& observer);

  private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    template <class V>
    using ByName = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    mutable Observable evaluation_date_observable_;
    std::optional<Date> evaluation_date_;
    ByName<std::map<Date, double>> fixings_;
    ByName<std::shared_ptr<Observable>> fixing_observables_;
    std::optional<bool> include_todays_cash_flows_;
    bool using_at_par_coupons_ = true;
    bool include_reference_date_events_ = false;
    bool todays_fixings_historic_ = false;
};

}  // namespace kestrone
