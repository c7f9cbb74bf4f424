#pragma once
// The Malta stock exchange, which trades Monday to Friday.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar malta();

}  // namespace kestrone::calendars
