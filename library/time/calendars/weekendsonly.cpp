/*
 * Gives a rule set whose holiday rule never closes a day, so only the rule set's weekend test can.
 */
#include "time/calendars/weekendsonly.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

bool no_holiday(const DayFields&) { return false; }

}  // namespace

Calendar weekends_only() { return rule_set_calendar<"weekends only", no_holiday>(); }

}  // namespace kestrone::calendars
