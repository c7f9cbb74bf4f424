#pragma once
// Pricing engines and the blocks through which instruments talk to them.
//
// An engine owns one argument block and one result block. An instrument fills
// the arguments, the engine computes the results from them and from the market
// data it holds, and the instrument copies the results. A block's type is its
// exact dynamic type: a hook accepts a block only when it is of the one type
// the hook fills (never a type derived from it), so a block that extends
// another contains it as a member and each hook fills the part it knows. A
// swaption's arguments, for instance, contain a fixed-vs-floating swap's,
// which contain a swap's; the swap's hooks fill the inner parts.
//
// Inside blocks an absent number is `null_real` and an absent date the null
// date (see null.hpp). Every result block contains an `InstrumentResults`,
// which is itself a complete result block for engines whose instruments need
// nothing more.

#include <any>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "errors.hpp"
#include "null.hpp"
#include "patterns/observable.hpp"
#include "time/date.hpp"

namespace kestrone {

// Further named results of an engine, ordered byte-wise by name. The values
// are immutable and shared: copying the map never copies a value.
using AdditionalResults = std::map<std::string, std::shared_ptr<const std::any>>;

// The value stored under `name` when it is a `T` (engines store `double` and
// `std::vector<double>`); null when the name is absent or holds another type.
template <class T>
const T* additional_result(const AdditionalResults& results, const std::string& name) {
    const auto it = results.find(name);
    if (it == results.end() || !it->second) return nullptr;
    return std::any_cast<T>(it->second.get());
}

class PricingEngineArguments {
  public:
    virtual ~PricingEngineArguments() = default;

    // Equal for two blocks exactly when they are of the same dynamic type.
    std::type_index type_id() const { return typeid(*this); }

    // Throws when the filled block is inconsistent.
    virtual void validate() const = 0;

  protected:
    PricingEngineArguments() = default;
    // Copies only between blocks of one concrete type (no slicing).
    PricingEngineArguments(const PricingEngineArguments&) = default;
    PricingEngineArguments& operator=(const PricingEngineArguments&) = default;
};

class InstrumentResults;

class PricingEngineResults {
  public:
    virtual ~PricingEngineResults() = default;

    // Equal for two blocks exactly when they are of the same dynamic type.
    std::type_index type_id() const { return typeid(*this); }

    // Back to the state before any calculation: the contained
    // `InstrumentResults` reset and every further field absent or empty.
    virtual void reset() = 0;

    // The `InstrumentResults` inside the block. Every block of the library
    // has one; null makes an instrument's default result copy fail.
    virtual const InstrumentResults* base() const = 0;

  protected:
    PricingEngineResults() = default;
    PricingEngineResults(const PricingEngineResults&) = default;
    PricingEngineResults& operator=(const PricingEngineResults&) = default;
};

// The values of one valuation, as an engine writes them.
class InstrumentResults final : public PricingEngineResults {
  public:
    void reset() override {
        npv = null_real;
        error_estimate = null_real;
        valuation_date = Date();
        additional_results.clear();
    }
    const InstrumentResults* base() const override { return this; }

    double npv = null_real;
    // Of a numerical engine; null for the closed forms.
    double error_estimate = null_real;
    // The date the value refers to; null when not given.
    Date valuation_date;
    // Inserting under an existing name replaces the old value.
    AdditionalResults additional_results;
};

// An exchangeable valuation engine, shared by every instrument it is attached
// to. It owns its blocks and its observable: an engine registers `observer()`
// with the market data it reads, so that their changes reach the instruments
// on the engine.
class PricingEngine {
  public:
    PricingEngine();
    virtual ~PricingEngine() = default;
    PricingEngine(const PricingEngine&) = delete;
    PricingEngine& operator=(const PricingEngine&) = delete;

    // Notifies when an input of the engine changes.
    Observable& observable() const noexcept { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    // Passes on to `observable` every notification it receives.
    const std::shared_ptr<Observer>& observer() const noexcept { return observer_; }

    virtual PricingEngineArguments& arguments() = 0;
    virtual const PricingEngineResults& results() const = 0;
    // Returns the result block to its reset state; the arguments stay as
    // they are.
    virtual void reset() = 0;
    // Computes the result block from the argument block.
    virtual void calculate() = 0;

    // Exclusive use of the engine from its reset to the copy of its results.
    // Valid use never reaches an engine that is held: a valuation that does
    // (an engine whose own calculation values an instrument on that same
    // engine) would run on half-filled blocks, so it stops instead.
    class Hold {
      public:
        explicit Hold(PricingEngine& engine);
        ~Hold() { engine_.held_ = false; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        PricingEngine& engine_;
    };
    bool is_held() const noexcept { return held_; }

  private:
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<Observer> observer_;
    bool held_ = false;
};

// The engine of one argument type and one result type, owning one block of
// each. Concrete engines supply `calculate` and register `observer()` with
// their market data.
template <class Arguments, class Results>
class GenericEngine : public PricingEngine {
    static_assert(std::is_base_of_v<PricingEngineArguments, Arguments>);
    static_assert(std::is_base_of_v<PricingEngineResults, Results>);

  public:
    PricingEngineArguments& arguments() override { return arguments_; }
    const PricingEngineResults& results() const override { return results_; }
    void reset() override { results_.reset(); }

  protected:
    Arguments arguments_;
    Results results_;
};

// The block as the type a hook fills, or "wrong argument type" located at the
// hook (the caller) when it is of any other type, even one that contains it.
template <class Block>
Block& argument_block(PricingEngineArguments& block, std::source_location where = std::source_location::current()) {
    static_assert(std::is_base_of_v<PricingEngineArguments, Block>);
    if (block.type_id() != std::type_index(typeid(Block))) [[unlikely]]
        fail_at(where, "wrong argument type");
    return static_cast<Block&>(block);
}

// The block as the type a result hook reads, or "wrong result type" located
// at the hook (the caller) when it is of any other type.
template <class Block>
const Block& result_block(const PricingEngineResults& block,
                          std::source_location where = std::source_location::current()) {
    static_assert(std::is_base_of_v<PricingEngineResults, Block>);
    if (block.type_id() != std::type_index(typeid(Block))) [[unlikely]]
        fail_at(where, "wrong result type");
    return static_cast<const Block&>(block);
}

}  // namespace kestrone
