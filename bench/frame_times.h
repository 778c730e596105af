// Frame times of the painted-view benchmarks: the GUI thread's own processor
// time beside the clock (the machine may be shared), printed as median, 95th
// percentile and worst.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"

namespace bench {

struct Frames {
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(double wall_ms, double cpu_ms) {
        wall.push_back(wall_ms);
        cpu.push_back(cpu_ms);
    }
    static double percentile(std::vector<double> values, double p) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
    }
    void print(const std::string& name) const {
        for (const auto& [kind, values] : {std::pair{"wall", &wall}, std::pair{"cpu", &cpu}}) {
            const std::string base = name + "_" + kind;
            if (values->size() > 1) {
                figure((base + "_median_ms").c_str(), percentile(*values, 0.5), "ms");
                figure((base + "_p95_ms").c_str(), percentile(*values, 0.95), "ms");
            }
            figure((base + "_worst_ms").c_str(), percentile(*values, 1.0), "ms");
        }
    }
};

}  // namespace bench
