// zelmar.instruments: swaption settlement.

#include "instruments/pyswaption.hpp"

#include "modules.hpp"

namespace zelmar::swaption {

namespace {

constexpr const char* module_path = "zelmar.instruments";

}  // namespace

}  // namespace zelmar::swaption

void zelmar::register_swaptions(Modules& modules) {
    using namespace swaption;
    nb::handle module = modules.instruments;
    SettlementTypeEnum::define(module, module_path, "How a swaption settles on exercise: Physical or Cash.");
    SettlementMethodEnum::define(module, module_path,
                                 "Settlement mechanics: Physical pairs with PhysicalOTC or PhysicalCleared, Cash "
                                 "with CollateralizedCashPrice or ParYieldCurve; the pairing is checked at pricing "
                                 "time, so a mismatch surfaces from npv().");
}
