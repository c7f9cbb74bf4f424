#pragma once
// The Singapore exchange. Its lunar and movable holidays are tabulated
// through 2026: a date after 2026 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar singapore();

}  // namespace kestrone::calendars
