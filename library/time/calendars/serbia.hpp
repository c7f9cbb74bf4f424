#pragma once
// The Serbian market: the Belgrade stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar serbia();

}  // namespace kestrone::calendars
