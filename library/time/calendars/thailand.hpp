#pragma once
// The Thailand stock exchange. Its lunar, religious and movable holidays are
// tabulated through 2025: a date after 2025 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar thailand();

}  // namespace kestrone::calendars
