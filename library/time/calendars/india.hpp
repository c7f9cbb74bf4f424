#pragma once
// The Indian market: the National Stock Exchange of India. Its religious and
// movable holidays are tabulated through 2026: a date after 2026 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar india();

}  // namespace kestrone::calendars
