#pragma once
// The command-line tool's commands. Each registers its sub-command on the app.

#include <CLI/CLI.hpp>

namespace solenne_cli {

/// `solenne info`: the factory, its classes (and more as the plug-in grows).
void addInfoCommand(CLI::App& app);

}  // namespace solenne_cli
