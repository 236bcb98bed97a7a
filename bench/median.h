#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The middle of several rounds' figures (the mean of the two middle ones for an even count);
// `values` must not be empty.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
