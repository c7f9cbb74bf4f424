#pragma once
// The Saudi stock exchange (Tadawul). Its Eid holidays are known through
// 2022; a later date is refused.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar saudi_arabia();

}  // namespace kestrone::calendars
