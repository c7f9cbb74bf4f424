#pragma once
// The calendar whose only holidays are Saturdays and Sundays, on which
// credit default swap schedules roll.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar weekends_only();

}  // namespace kestrone::calendars
