#pragma once
// The Uzbek market: the Uzbekistan stock exchange. Its Eid holidays are
// tabulated from 2026 through 2040: a date after 2040 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar uzbekistan();

}  // namespace kestrone::calendars
