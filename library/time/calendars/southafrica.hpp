#pragma once
// The South African market.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar south_africa();

}  // namespace kestrone::calendars
