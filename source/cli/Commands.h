#pragma once
// The command-line tool's commands. Each registers its sub-command on the app;
// a failing command prints one line on stderr and exits non-zero.

#include <CLI/CLI.hpp>
#include <string>

#include "PluginSession.h"

namespace solenne_cli {

void addInfoCommand(CLI::App& app);
void addRenderCommand(CLI::App& app);
void addIrCommand(CLI::App& app);
void addPresetsCommand(CLI::App& app);
void addDemoCommand(CLI::App& app);
void addEditorCommand(CLI::App& app);

/// Adds --plugin, --preset, --preset-file and --set to a command.
void addSessionOptions(CLI::App& command, SessionOptions& options);

/// The fastest tempo --tempo takes, in BPM.
constexpr double kMaxTempo = 1000.0;
/// Reads a --tempo value: a finite decimal number above 0, up to kMaxTempo,
/// with nothing after it. False when `text` is not one.
bool readTempo(const std::string& text, double& bpm);
/// Adds --tempo (the song's tempo, which PreDelay Sync follows) to a command.
void addTempoOption(CLI::App& command, SessionOptions& options);

/// Prints "solenne: <message>" on stderr and ends the command with exit code 1.
[[noreturn]] void fail(const std::string& message);

}  // namespace solenne_cli
