#pragma once
// The United Kingdom markets: settlement, the London stock exchange (the
// Libor fixing calendar) and the London metals exchange, all on one rule.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class UnitedKingdomMarket : std::uint8_t {
    Settlement = 0,
    Exchange = 1,
    Metals = 2,  // and every other code
};

Calendar united_kingdom(UnitedKingdomMarket market = UnitedKingdomMarket::Settlement);

}  // namespace kestrone::calendars
