#pragma once
// A progress bar for long renders: percentage and speed as a multiple of real
// time, on a terminal only (nothing when stderr is redirected or --quiet).

#include <chrono>
#include <cstdint>

namespace solenne_cli {

class ProgressBar {
public:
    ProgressBar(double sampleRate, bool enabled);
    ~ProgressBar();
    /// Redraws at most a few times a second.
    void update(int64_t done, int64_t total);
    /// Ends the bar's line, so that what is printed next starts on a line of its own.
    void finish();

private:
    double sampleRate_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace solenne_cli
