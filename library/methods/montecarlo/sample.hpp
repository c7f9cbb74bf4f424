#pragma once
// A draw of a generator with its weight: a number, a sequence or a path.

namespace kestrone {

template <class T>
struct Sample {
    T value;
    double weight;
};

}  // namespace kestrone
