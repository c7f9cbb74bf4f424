#pragma once
// The Turkish market. Its Islamic holidays are tabulated through 2034: a date
// after 2034 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar turkey();

}  // namespace kestrone::calendars
