#pragma once
// The Malta stock exchange, whose weekend is Friday and Saturday.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar malta();

}  // namespace kestrone::calendars
