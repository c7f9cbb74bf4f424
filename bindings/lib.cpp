#include <nanobind/nanobind.h>

namespace nb = nanobind;

NB_MODULE(zelmar, m) {
    m.attr("__version__") = "0.27.0";
}
