#pragma once
// Python classes of the time types and their argument extractors.

#include "core.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace zelmar::time {

class PyDate : public Wrapped<PyDate, kestrone::Date> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyDate";
    static constexpr const char* python_name = "Date";
    using Wrapped::Wrapped;
};

class PyPeriod : public Wrapped<PyPeriod, kestrone::Period> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyPeriod";
    static constexpr const char* python_name = "Period";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::time

namespace zelmar {

const kestrone::Date& extract_date(Call& call, nb::handle object, const char* parameter);
std::optional<kestrone::Date> extract_optional_date(Call& call, nb::handle object, const char* parameter);
const kestrone::Period& extract_period(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
