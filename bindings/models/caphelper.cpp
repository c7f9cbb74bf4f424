// zelmar.models: cap calibration.

#include "models/pyhullwhite.hpp"
#include "modules.hpp"

void zelmar::hullwhite::define_cap_calibration(Class<PyHullWhite>&) {}
