#pragma once
// The Icelandic market: the Iceland stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar iceland();

}  // namespace kestrone::calendars
