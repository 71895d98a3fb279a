#pragma once
// What real hosts do with a plug-in that calls back into them at the wrong
// moment, made visible. A DAW may hold a plain lock while it calls into a
// plug-in (loading a preset or a state) and take the same lock in its
// component handler: a handler call made from inside a call of the host's
// waits for ever there. Handler calls off the host's UI thread are refused or
// crash in others. This host marks, per thread, every call it makes into the
// plug-in; its component handler reports a call made inside one, or off the
// thread that created the handler, as a violation.
//
// Violations go to a reporter: by default a line on stderr (the command-line
// tool keeps working); the test programs make each one fail the test that
// caused it.

#include <string>

namespace vsthost {

/// Marks, on the calling thread, that the host is inside the plug-in's
/// operation `what` until the object goes away. Calls nest.
class PluginCall {
public:
    explicit PluginCall(const char* what);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

private:
    const char* outer;
};

/// The innermost call into the plug-in in progress on this thread, or null.
const char* currentPluginCall();

using ViolationReporter = void (*)(const std::string& what);
/// Replaces the reporter (null restores the default, a line on stderr) and
/// answers the one it replaces.
ViolationReporter setViolationReporter(ViolationReporter reporter);
void reportViolation(const std::string& what);

}  // namespace vsthost
