// `solenne demo [DIR]`: a dry demo through three contrasting presets, with
// their impulse-response pictures and a table of what was measured: the
// reverb's own mid-frequency T30 and EDT, and the peak level of each render.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "DemoSignal.h"
#include "ImpulseResponse.h"

namespace solenne_cli {
namespace {

struct DemoOptions {
    std::string dir = "demo-out";
    std::string plugin;
};

struct DemoPreset {
    const char* preset;
    const char* file;
};

// A small room, a bright hall and a long wash: three clearly different spaces.
const DemoPreset kDemoPresets[] = {
    {"Drum Room", "drum-room"},
    {"Bright Hall", "bright-hall"},
    {"Wash", "wash"},
};

double toDb(float level) { return level > 0.0f ? 20.0 * std::log10(level) : -INFINITY; }

void runDemo(const DemoOptions& options) {
    std::error_code created;
    std::filesystem::create_directories(options.dir, created);
    if (created) fail("cannot create '" + options.dir + "': " + created.message());
    constexpr double kRate = 48000.0;
    std::string error;
    const Audio dry = makeDemoSignal(kRate);
    const std::string dryPath = options.dir + "/dry.wav";
    if (!writeAudio(dryPath, dry, error)) fail(error);

    // T30 and EDT of the reverb alone (the response with the mix at 100 %), in
    // the 500 Hz and 1 kHz octaves, as rooms are quoted.
    std::printf("%-18s %9s %9s %9s %11s  %s\n", "preset", "set time", "T30", "EDT", "peak", "file");
    std::printf("%-18s %9s %9s %9s %8.1f dB  %s\n", "(dry)", "-", "-", "-", toDb(peakLevel(dry)),
                dryPath.c_str());
    for (const DemoPreset& demo : kDemoPresets) {
        SessionOptions session;
        session.plugin = options.plugin;
        session.preset = demo.preset;
        auto wet = PluginSession::open(session, error);
        if (!wet || !wet->start(kRate, 2, error)) fail(error);
        const Audio out = wet->render(dry, wet->tailSamples());
        const std::string wavPath = options.dir + "/" + demo.file + ".wav";
        if (!writeAudio(wavPath, out, error)) fail(error);

        ImpulseResponse ir;
        if (!measureImpulseResponse(session, kRate, 0, ir, error)) fail(error);
        const std::string pngPath = options.dir + "/" + demo.file + "-ir.png";
        if (!writeImpulsePicture(ir, "Solenne: " + ir.description + "  (48000 Hz)", pngPath, error))
            fail(error);

        std::printf("%-18s %7.2f s %9s %9s %8.1f dB  %s, %s\n", wet->description().c_str(), ir.setReverbTime,
                    secondsText(ir.decay.t30Mid).c_str(), secondsText(ir.decay.edtMid).c_str(),
                    toDb(peakLevel(out)), wavPath.c_str(), pngPath.c_str());
    }
    std::printf("\nListen to the WAV files and look at the pictures in %s/\n", options.dir.c_str());
}

}  // namespace

void addDemoCommand(CLI::App& app) {
    auto options = std::make_shared<DemoOptions>();
    CLI::App* cmd = app.add_subcommand("demo", "Render a built-in dry demo through three presets.");
    cmd->add_option("DIR", options->dir, "Folder for the files")->capture_default_str();
    cmd->add_option("--plugin", options->plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    cmd->callback([options]() { runDemo(*options); });
}

}  // namespace solenne_cli
