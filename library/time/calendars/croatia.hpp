#pragma once
// The Croatian market: the Zagreb stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar croatia();

}  // namespace kestrone::calendars
