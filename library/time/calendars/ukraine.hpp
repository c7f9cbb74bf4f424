#pragma once
// The Ukrainian market: the Ukrainian stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar ukraine();

}  // namespace kestrone::calendars
