#pragma once
// The Taiwan stock exchange. Its lunar and movable holidays are tabulated
// through 2026: a date after 2026 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar taiwan();

}  // namespace kestrone::calendars
