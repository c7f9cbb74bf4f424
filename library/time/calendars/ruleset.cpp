/*
 * Defines the cold, out-of-line failure behind `require_within_horizon`, reporting the subject,
 * horizon and refused year at the caller's location.
 */
#include "time/calendars/ruleset.hpp"

namespace kestrone {

void fail_beyond_horizon(std::string_view subject, int horizon, int year, std::source_location where) {
    fail_at(where,
            "{} holidays are tabulated only through {} (matching Kestrone); year {} is beyond the supported horizon",
            subject, horizon, year);
}

}  // namespace kestrone
