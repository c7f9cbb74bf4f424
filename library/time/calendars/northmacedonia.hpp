#pragma once
// The North Macedonian market: the Macedonian stock exchange. Its Eid
// holidays are tabulated from 2026 through 2040: a date after 2040 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar north_macedonia();

}  // namespace kestrone::calendars
