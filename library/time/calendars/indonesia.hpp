#pragma once
// The Indonesian market: the Jakarta stock exchange. Its public holidays are
// tabulated through 2014 only: a date after 2014 throws.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar indonesia();

}  // namespace kestrone::calendars
