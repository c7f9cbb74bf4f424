#pragma once
// A market value that other objects observe, held through handles.

#include "handle.hpp"
#include "patterns/observable.hpp"

namespace kestrone {

class Quote {
  public:
    virtual ~Quote() = default;

    // Observers of the quote register here.
    virtual Observable& observable() const = 0;
    // The value; throws when the quote holds none.
    virtual double value() const = 0;
    // True exactly when `value` would succeed.
    virtual bool is_valid() const = 0;
};

using QuoteHandle = Handle<Quote>;

}  // namespace kestrone
