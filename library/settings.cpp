/*
 * Keeps the evaluation date and a per-name store of dated fixings, each name with its own lazily
 * made observable. add_fixings validates a whole list against the store and itself before writing
 * any of it, then notifies. add_fixings_for_range builds a list and goes through the same path.
 */
#include "settings.hpp"

#include <cmath>
#include <vector>

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

void Settings::set_evaluation_date(Date date) {
    KS_REQUIRE(!date.is_null(), "the evaluation date cannot be the null date");
    // An unset date compares unequal to any date, so the first call always stores and notifies.
    if (evaluation_date_ == date) return;
    evaluation_date_ = date;
    evaluation_date_observable_.notify();
}

void Settings::add_fixings(std::string_view name, std::span<const Fixing> fixings) {
    std::shared_ptr<Observable> observable = fixings_observable(name);
    auto found = fixings_.find(name);
    // The empty map is created before validation, so a refused list still leaves an entry for the
    // name. last_fixing_date treats that entry as having no fixings.
    if (found == fixings_.end()) found = fixings_.emplace(std::string(name), std::map<Date, double>{}).first;
    std::map<Date, double>& stored = found->second;

    // Each pair is checked against what the store would hold by then, so two
    // pairs of one list on the same date must agree as well.
    std::unordered_map<std::int32_t, double> earlier;
    // The earlier values are keyed by the date's serial number.
    earlier.reserve(fixings.size());
    for (const auto& [date, value] : fixings) {
        KS_REQUIRE(std::isfinite(value), "non-finite fixing {} for index {} on {}", value, quoted(name), date);
        std::optional<double> present;
        if (auto e = earlier.find(date.serial_number()); e != earlier.end()) {
            present = e->second;
        } else if (auto s = stored.find(date); s != stored.end()) {
            present = s->second;
        }
        if (present && !approx_equal(*present, value))
            KS_FAIL("duplicated fixing {} on {} while {} is already present", value, date.diagnostic(), *present);
        // Overwriting keeps the latest value of the list for each date, so a third entry on one
        // date is checked against the second.
        earlier[date.serial_number()] = value;
    }
    // Nothing is written until every pair has passed. A date repeated in the list ends with its
    // last value.
    for (const auto& [date, value] : fixings) stored[date] = value;
    observable->notify();
}

void Settings::add_fixings_for_range(std::string_view name, Date first, std::size_t days, double value) {
    std::vector<Fixing> fixings;
    fixings.reserve(days);
    for (std::size_t k = 0; k < days; ++k)
        fixings.emplace_back(Date::add_days(first, static_cast<std::int64_t>(k)), value);
    add_fixings(name, fixings);
}

std::optional<double> Settings::fixing(std::string_view name, Date date) const {
    const auto found = fixings_.find(name);
    if (found == fixings_.end()) return std::nullopt;
    const auto at = found->second.find(date);
    if (at == found->second.end()) return std::nullopt;
    return at->second;
}

std::optional<Date> Settings::last_fixing_date(std::string_view name) const {
    const auto found = fixings_.find(name);
    if (found == fixings_.end() || found->second.empty()) return std::nullopt;
    // The map is ordered by date, so its last element holds the latest fixing.
    return found->second.rbegin()->first;
}

std::shared_ptr<Observable> Settings::fixings_observable(std::string_view name) {
    auto found = fixing_observables_.find(name);
    if (found == fixing_observables_.end())
        found = fixing_observables_.emplace(std::string(name), std::make_shared<Observable>()).first;
    return found->second;
}

bool Settings::register_with_fixings(std::string_view name, const std::shared_ptr<Observer>& observer) {
    return fixings_observable(name)->register_observer(observer);
}

}  // namespace kestrone
