#pragma once
// The Hong Kong market: the Hong Kong stock exchange. Its lunar and movable
// holidays are tabulated through 2025: a date after 2025 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar hong_kong();

}  // namespace kestrone::calendars
