// `solenne`: renders, measures and inspects the Solenne plug-in through the
// VST3 interfaces, exactly as a DAW drives it.

#include <cstdio>
#include <exception>

#include "Commands.h"

namespace solenne_cli {

void addSessionOptions(CLI::App& command, SessionOptions& options) {
    command.add_option("--plugin", options.plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    command
        .add_option("--preset", options.preset,
                    "Factory preset by name (case and \"[FP] \" optional) or index")
        ->option_text("NAME|INDEX");
    command.add_option("--preset-file", options.presetFile, "A .vstpreset file to load first")
        ->option_text("FILE");
    command
        .add_option("--set", options.settings,
                    "Set a parameter by title, e.g. ReverbTime=2.5 or \"Room Size=Small Hall\"; repeatable")
        ->option_text("NAME=VALUE");
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "solenne: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

}  // namespace solenne_cli

int main(int argc, char** argv) try {
    CLI::App app{"Solenne reverb: render audio and inspect the plug-in without a DAW.", "solenne"};
    app.require_subcommand(1);
    solenne_cli::addInfoCommand(app);
    solenne_cli::addRenderCommand(app);
    solenne_cli::addIrCommand(app);
    solenne_cli::addPresetsCommand(app);
    solenne_cli::addDemoCommand(app);
    solenne_cli::addEditorCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "solenne: %s\n", e.what());
        return 1;
    }
    return 0;
} catch (const std::exception& e) {
    // Setting up the commands ran out of memory, or the like.
    std::fprintf(stderr, "solenne: %s\n", e.what());
    return 1;
}
