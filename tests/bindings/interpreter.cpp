#include "interpreter.hpp"

#include <gtest/gtest.h>

extern "C" PyObject* PyInit_zelmar();

namespace zelmar::testing {

nb::dict run(const char* code) {
    nb::dict scope;
    nb::exec(nb::str("import zelmar\n"
             "from zelmar import time, quotes, termstructures\n"),
             scope);
    nb::exec(nb::str(code), scope);
    return scope;
}

Raised fetch_raised() {
    nb::python_error error;
    Raised raised{nb::borrow(error.type()), nb::cast<std::string>(nb::str(error.value())), {}};
    if (nb::hasattr(error.value(), "__notes__"))
        for (nb::handle note : error.value().attr("__notes__")) raised.notes.push_back(nb::cast<std::string>(note));
    return raised;
}

}  // namespace zelmar::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (PyImport_AppendInittab("zelmar", PyInit_zelmar) < 0) return 2;
    Py_Initialize();
    // The interpreter stays up to the end of the process: class objects and
    // the module's process-wide objects are never released.
    return RUN_ALL_TESTS();
}
