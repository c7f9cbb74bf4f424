/*
 * Supplies the vanilla payoff's name and a description built from its name, option type and
 * strike.
 */
#include "instruments/payoffs.hpp"

#include "format.hpp"

namespace kestrone {

std::string PlainVanillaPayoff::name() const { return "Vanilla"; }

std::string PlainVanillaPayoff::description() const {
    return format("{} {}, {} strike", name(), type_, strike_);
}

}  // namespace kestrone
