#pragma once
// Runs the command-line tool as a user would and captures what it says.

#include <string>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs `solenne` with the given argument string (shell-quoted by the caller).
CliResult runCli(const std::string& args);
