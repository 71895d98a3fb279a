/*
 * Keeps a per-thread chain of running plug-in calls, in which each PluginCall restores the one it
 * replaced, and a process-wide reporter that is swapped atomically.
 */
#include "host/HostCalls.h"

#include <atomic>
#include <cstdio>

namespace vsthost {
namespace {

thread_local const char* innermostCall = nullptr;
std::atomic<ViolationReporter> reporter{nullptr};

}  // namespace

// Stores the pointer, not the text, so the string has to outlive the mark.
PluginCall::PluginCall(const char* what) : outer(innermostCall) { innermostCall = what; }

PluginCall::~PluginCall() { innermostCall = outer; }

const char* currentPluginCall() { return innermostCall; }

ViolationReporter setViolationReporter(ViolationReporter r) { return reporter.exchange(r); }

void reportViolation(const std::string& what) {
    // Loaded once, so a swap on another thread between test and call can't make r null.
    if (ViolationReporter r = reporter.load()) {
        r(what);
        return;
    }
    std::fprintf(stderr, "host: %s\n", what.c_str());
}

}  // namespace vsthost
