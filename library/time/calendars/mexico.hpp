#pragma once
// The Mexican market: the Mexican stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar mexico();

}  // namespace kestrone::calendars
