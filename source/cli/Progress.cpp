/*
 * Draws a one-line bar on stderr, which update() redraws in place with a carriage return until
 * finish() ends the line and switches the bar off; the destructor calls finish() too, and a second
 * call prints nothing.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace solenne_cli {

ProgressBar::ProgressBar(double sampleRate, bool enabled)
    : sampleRate_(sampleRate),
      enabled_(enabled && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::finish() {
    if (drawn_) std::fprintf(stderr, "\n");
    drawn_ = false;
    enabled_ = false;
}

void ProgressBar::update(int64_t done, int64_t total) {
    if (!enabled_ || total <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    // The final update is drawn regardless of the interval, so the bar ends at 100%.
    if (done < total && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    // Audio seconds per elapsed second: 96000 frames at 48000 Hz after 0.5 s make 4x.
    const double speed = elapsed > 0.0 ? (static_cast<double>(done) / sampleRate_) / elapsed : 0.0;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(fraction * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %6.1fx real time", bar, static_cast<int>(fraction * 100.0), speed);
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace solenne_cli
