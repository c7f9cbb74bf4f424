#pragma once
// The United States markets: settlement, the New York stock exchange, the
// government bond market, the energy council, settlement as USD Libor fixes
// it, the Federal Reserve wire system and the SOFR fixing calendar.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class UnitedStatesMarket : std::uint8_t {
    Settlement = 0,
    NYSE = 1,
    GovernmentBond = 2,
    NERC = 3,
    LiborImpact = 4,
    FederalReserve = 5,
    SOFR = 6,
};

// Throws for a code outside the enumeration.
Calendar united_states(UnitedStatesMarket market = UnitedStatesMarket::Settlement);

}  // namespace kestrone::calendars
