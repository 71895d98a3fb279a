#pragma once
// The benchmarks' own timing harness, built the same way for Linux and for
// Windows: a steady clock, batches of work timed in rounds that take turns
// between the things compared, and the median of the rounds. Figures are
// printed (and written as CSV on request); nothing here passes or fails.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace solenne_bench {

using Clock = std::chrono::steady_clock;

/// Keeps the optimiser from dropping work whose results nothing reads.
inline void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

/// Times `contenders` pieces of work side by side: each round calls
/// run(c) `batch` times for every contender in turn, so a change in the
/// machine's speed during the measurement touches all of them alike. Returns,
/// for each contender, the median over the rounds of the nanoseconds per call.
/// With `warmUps`, each contender's batch follows that many untimed calls of
/// its own, so that no contender pays for the memory the one before it left
/// in the caches (otherwise whichever comes first after a change of kind is
/// the dearer).
template <typename Run>
std::vector<double> timeInTurns(int contenders, int rounds, int batch, Run&& run, int warmUps = 0) {
    std::vector<std::vector<double>> samples(static_cast<std::size_t>(contenders));
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < contenders; ++c) {
            for (int w = 0; w < warmUps; ++w) {
                run(c);
            }
            const Clock::time_point start = Clock::now();
            for (int b = 0; b < batch; ++b) {
                run(c);
            }
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            samples[static_cast<std::size_t>(c)].push_back(ns / batch);
        }
    }
    std::vector<double> result;
    for (const std::vector<double>& s : samples) {
        result.push_back(median(s));
    }
    return result;
}

/// The platform the figures come from, for the printed header and the CSV.
inline const char* platformName() {
#if defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

/// Where `--csv FILE` on the command line asks the figures to go; "" for none.
inline std::string csvPath(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0) {
            return argv[i + 1];
        }
    }
    return "";
}

/// True when `flag` is on the command line.
inline bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

/// Rows of comma-separated values: the first column names the table, the
/// second the platform; a file that cannot be opened writes nothing.
class CsvOut {
public:
    explicit CsvOut(const std::string& path) : file(path.empty() ? nullptr : std::fopen(path.c_str(), "wb")) {
        if (!path.empty() && file == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        }
    }
    ~CsvOut() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    CsvOut(const CsvOut&) = delete;
    CsvOut& operator=(const CsvOut&) = delete;

    void row(const std::string& table, const std::vector<std::string>& cells) {
        if (file == nullptr) {
            return;
        }
        std::fprintf(file, "%s,%s", table.c_str(), platformName());
        for (const std::string& cell : cells) {
            std::fprintf(file, ",%s", cell.c_str());
        }
        std::fprintf(file, "\n");
    }

private:
    std::FILE* file;
};

inline std::string number(double value, int decimals = 3) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace solenne_bench
