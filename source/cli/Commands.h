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

/// Prints "solenne: <message>" on stderr and ends the command with exit code 1.
[[noreturn]] void fail(const std::string& message);

}  // namespace solenne_cli
