// `solenne`: renders, measures and inspects the Solenne plug-in through the
// VST3 interfaces, exactly as a DAW drives it.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "PluginLocation.h"
#include "Suggest.h"
#include "host/Module.h"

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

bool readTempo(const std::string& text, double& bpm) {
    // A plain decimal number: no hexadecimal, no "inf" or "nan", nothing after it.
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (text.empty() || result.ec != std::errc() || result.ptr != last || !std::isfinite(value) ||
        !(value > 0.0) || value > kMaxTempo)
        return false;
    bpm = value;
    return true;
}

void addTempoOption(CLI::App& command, SessionOptions& options) {
    command
        .add_option("--tempo", options.tempo,
                    "The song's tempo in beats per minute (above 0, up to 1000) for PreDelay Sync; without "
                    "it the plug-in assumes 120")
        ->option_text("BPM")
        ->check(CLI::Validator(
            [](std::string& text) {
                double bpm = 0.0;
                return readTempo(text, bpm)
                           ? std::string()
                           : "takes beats per minute, a number above 0 up to 1000, not '" + text + "'";
            },
            "BPM", "tempo"));
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "solenne: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

namespace {

// The tool's version, and the plug-in's when the bundle it would load is
// another version (the tool still loads it).
std::string versionText() {
    std::string text = std::string("solenne ") + SOLENNE_VERSION;
    PluginChoice plugin;
    std::string error;
    if (!choosePlugin("", plugin, error)) return text;
    const std::unique_ptr<vsthost::Module> module = vsthost::Module::open(plugin.path, error);
    if (!module || module->classes().empty()) return text;
    const std::string pluginVersion = module->classes().front().version;
    if (pluginVersion != SOLENNE_VERSION) text += "\nplug-in " + pluginVersion + " (" + plugin.path + ")";
    return text;
}

// A first word that is no command and no option: the closest command.
bool reportUnknownCommand(const CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return false;
    const std::string word = argv[1];
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == word) return false;
        names.push_back(command->get_name());
    }
    const std::vector<std::string> closest = closestNames(word, names, 1);
    std::fprintf(stderr, "solenne: unknown command '%s'%s (solenne --help lists them)\n", word.c_str(),
                 closest.empty() ? "" : ("; did you mean '" + closest.front() + "'?").c_str());
    return true;
}

}  // namespace

}  // namespace solenne_cli

int main(int argc, char** argv) try {
    CLI::App app{"Solenne reverb: render audio and inspect the plug-in without a DAW.", "solenne"};
    app.require_subcommand(1);
    app.set_version_flag("--version", solenne_cli::versionText,
                         "Print the tool's version (and the plug-in's)");
    solenne_cli::addInfoCommand(app);
    solenne_cli::addRenderCommand(app);
    solenne_cli::addIrCommand(app);
    solenne_cli::addPresetsCommand(app);
    solenne_cli::addDemoCommand(app);
    solenne_cli::addEditorCommand(app);
    if (solenne_cli::reportUnknownCommand(app, argc, argv)) return 2;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well, a command that failed with 1 (fail());
        // CLI11's own codes (100 and up) are mistakes on the command line: 2.
        const int code = app.exit(e);
        return code >= 100 ? 2 : code;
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
