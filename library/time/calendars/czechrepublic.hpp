#pragma once
// The Czech market: the Prague stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar czech_republic();

}  // namespace kestrone::calendars
