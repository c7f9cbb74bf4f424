#pragma once
// The root module and its twelve sub-modules, handed to each API area's
// registration function. An area creates its classes in the sub-module they
// belong to; the module body then lists them in `__all__` in the order of its
// registration table.

#include <nanobind/nanobind.h>

namespace zelmar {

namespace nb = nanobind;

struct Modules {
    nb::object root;
    nb::object time, quotes, termstructures, processes, indexes, cashflows, instruments, models,
        pricingengines, optimization, randomnumbers, results;
};

// Appends `name` to the module's `__all__` (creating the list when needed),
// then sets the attribute.
void module_add(nb::handle module, const char* name, nb::handle value);

// One per API area, called by the module body in this order. Each builds its
// classes and functions; the module body calls them once per process.
void register_settings(Modules& modules);
void register_time(Modules& modules);
void register_calendar(Modules& modules);
void register_schedule(Modules& modules);
void register_market(Modules& modules);
void register_currency(Modules& modules);
void register_curves(Modules& modules);
void register_rate_helpers(Modules& modules);
void register_ois_rate_helper(Modules& modules);
void register_fixed_rate_bond_helper(Modules& modules);
void register_overnight_future_helpers(Modules& modules);
void register_piecewise_curves(Modules& modules);
void register_global_bootstrap(Modules& modules);
void register_joint_curves(Modules& modules);
void register_results(Modules& modules);
void register_ibor_indexes(Modules& modules);
void register_overnight_indexes(Modules& modules);
void register_swap_index(Modules& modules);
void register_cashflows(Modules& modules);
void register_swap_engine(Modules& modules);
void register_swaps(Modules& modules);
void register_overnight_indexed_swaps(Modules& modules);
void register_forward_rate_agreements(Modules& modules);
void register_overnight_index_futures(Modules& modules);
void register_black_volatility(Modules& modules);
void register_cap_floor_term_volatility(Modules& modules);
void register_optionlet_volatility(Modules& modules);
void register_swaption_volatility(Modules& modules);
void register_smile_section(Modules& modules);
void register_option_type(Modules& modules);
void register_swaptions(Modules& modules);
void register_cap_floors(Modules& modules);
void register_swaption_engines(Modules& modules);
void register_cap_floor_engines(Modules& modules);
void register_cap_helpers(Modules& modules);
void register_calibration(Modules& modules);
void register_hull_white(Modules& modules);
void register_black_scholes_process(Modules& modules);
void register_heston(Modules& modules);
void register_mc_engines(Modules& modules);
void register_vanilla_options(Modules& modules);
void register_tree_swaption(Modules& modules);
void register_make_swaption(Modules& modules);
void register_credit_curves(Modules& modules);
void register_credit_density(Modules& modules);
void register_credit_default_swaps(Modules& modules);
void register_credit_engines(Modules& modules);
void register_credit_helpers(Modules& modules);
void register_uniform_generators(Modules& modules);
void register_sequence_generators(Modules& modules);
void register_sobol(Modules& modules);
void register_halton(Modules& modules);
void register_poisson(Modules& modules);
void register_inflation_indexes(Modules& modules);
void register_seasonality(Modules& modules);
void register_inflation_curves(Modules& modules);
void register_inflation_helpers(Modules& modules);
void register_inflation_swaps(Modules& modules);
void register_yoy_volatility(Modules& modules);
void register_yoy_cash_flows(Modules& modules);
void register_yoy_cap_floor_engines(Modules& modules);
void register_yoy_cap_floors(Modules& modules);
void register_yoy_price_surfaces(Modules& modules);

}  // namespace zelmar
