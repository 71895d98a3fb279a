// `solenne ir OUT.wav [--png OUT.png]`: the impulse response and its picture.

#include <cstdio>
#include <memory>

#include "Commands.h"
#include "ImpulseResponse.h"

namespace solenne_cli {
namespace {

struct IrOptions {
    SessionOptions session;
    std::string output;
    std::string png;
    double rate = 48000.0;
    double seconds = 0.0;
};

void runIr(const IrOptions& options) {
    std::string error;
    if (!isWritableFormat(options.output, error)) fail("cannot write '" + options.output + "': " + error);
    auto session = PluginSession::open(options.session, error);
    if (!session) fail(error);
    if (!session->start(options.rate, 2, error)) fail(error);
    const auto frames = static_cast<int64_t>(options.seconds * options.rate);
    const ImpulseResponse ir = renderImpulseResponse(*session, options.rate, frames);
    if (!writeAudio(options.output, ir.audio, error)) fail(error);
    if (!options.png.empty()) {
        const std::string title = "Solenne: " + session->description() + "  (" +
                                  std::to_string(static_cast<int>(options.rate)) + " Hz)";
        if (!writeImpulsePicture(ir, title, options.png, error)) fail(error);
    }
    char t30[32] = "not measurable";
    if (ir.t30Seconds > 0.0) std::snprintf(t30, sizeof t30, "%.2f s", ir.t30Seconds);
    std::printf("%s: %.2f s impulse response, T30 %s (set %.2f s)\n", options.output.c_str(),
                static_cast<double>(ir.audio.frames()) / options.rate, t30, ir.setReverbTime);
}

}  // namespace

void addIrCommand(CLI::App& app) {
    auto options = std::make_shared<IrOptions>();
    CLI::App* cmd = app.add_subcommand("ir", "Render the impulse response, optionally with a picture.");
    cmd->add_option("OUT", options->output, "Output audio file (.wav, .flac, .aiff, .ogg)")->required();
    cmd->add_option("--png", options->png, "Also draw waveforms, decay curve and spectrogram into this PNG")
        ->option_text("FILE");
    cmd->add_option("--rate", options->rate, "Sample rate in Hz")
        ->check(CLI::Range(8000.0, 384000.0))
        ->capture_default_str();
    cmd->add_option("--length", options->seconds, "Length in seconds (default: the plug-in's reported tail)")
        ->check(CLI::Range(0.0, 600.0));
    addSessionOptions(*cmd, options->session);
    cmd->callback([options]() { runIr(*options); });
}

}  // namespace solenne_cli
