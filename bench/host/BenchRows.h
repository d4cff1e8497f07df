#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Velmora::Bench {

struct BenchRow {
    int Id;
    std::string Label;
};

// The rows of the well-known JS framework benchmark: labels of three random words; the page's
// vanilla implementation (pages/vanilla.js) builds its labels the same way.
class BenchRows {
public:
    std::vector<BenchRow> Build(int count);

private:
    int nextId_ = 1;
    std::mt19937 random_{42};
};

}  // namespace Velmora::Bench
