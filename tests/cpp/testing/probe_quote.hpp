#pragma once
// A quote that counts its reads and can be told to fail them, for the tests
// of structures that read their quotes lazily.

#include <memory>
#include <vector>

#include "errors.hpp"
#include "math/matrix.hpp"
#include "quote.hpp"

namespace kestrone::testing {

class ProbeQuote final : public Quote {
  public:
    explicit ProbeQuote(double value) : value_(value) {}
    Observable& observable() const override { return observable_; }
    double value() const override {
        ++reads;
        KS_REQUIRE(!failing, "probe quote unavailable");
        return value_;
    }
    bool is_valid() const override { return !failing; }
    void set(double value) {
        value_ = value;
        observable_.notify();
    }
    mutable int reads = 0;
    bool failing = false;

  private:
    mutable Observable observable_;
    double value_;
};

// A grid of probe quotes from a matrix of values, with the handle rows that
// the surfaces take.
struct ProbeGrid {
    std::vector<std::vector<std::shared_ptr<ProbeQuote>>> quotes;
    std::vector<std::vector<QuoteHandle>> rows;
    explicit ProbeGrid(const Matrix& m) {
        for (std::size_t i = 0; i < m.rows(); ++i) {
            quotes.emplace_back();
            rows.emplace_back();
            for (std::size_t j = 0; j < m.cols(); ++j) {
                quotes[i].push_back(std::make_shared<ProbeQuote>(m(i, j)));
                rows[i].emplace_back(quotes[i][j]);
            }
        }
    }
    int reads() const {
        int n = 0;
        for (const auto& row : quotes)
            for (const auto& q : row) n += q->reads;
        return n;
    }
};

}  // namespace kestrone::testing
