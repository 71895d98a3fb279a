// `solenne ir OUT.wav [--png OUT.png]`: the impulse response, its decay
// figures (whole band and octave bands) and its picture.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "Commands.h"
#include "FileIdentity.h"
#include "ImpulseResponse.h"

namespace solenne_cli {
namespace {

// A length of 0 means none was given, so "--length 0" acts the same as leaving the option out.
struct IrOptions {
    SessionOptions session;
    std::string output;
    std::string png;
    double rate = 48000.0;
    double seconds = 0.0;
};

// Pairs a path with the words that name it in an error message. The path is a reference, so a
// NamedPath must not outlive the IrOptions it was made from.
struct NamedPath {
    const char* role;
    const std::string& path;
};

// The parentheses matter: they make the first sum a std::string. Without them role + " '" would
// add two character pointers, which does not compile.
std::string describe(const NamedPath& file) { return file.role + (" '" + file.path + "'"); }

// Refuses, before anything is rendered or written, an output that is the same
// file as another output or as a file the command reads.
void checkDistinctFiles(const IrOptions& options) {
    const NamedPath outputs[] = {{"the audio output", options.output}, {"the picture (--png)", options.png}};
    const NamedPath inputs[] = {{"the preset file (--preset-file)", options.session.presetFile},
                                {"the plug-in (--plugin)", options.session.plugin}};
    // Starting j at i + 1 compares each pair of outputs once and never a file with itself. Each
    // output is then held against both inputs, because writing it would destroy a file the command
    // still has to read.
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            if (sameFile(outputs[i].path, outputs[j].path))
                fail(describe(outputs[j]) + " is the same file as " + describe(outputs[i]) +
                     "; give them different files");
        }
        for (const NamedPath& input : inputs) {
            if (sameFile(outputs[i].path, input.path))
                fail(describe(outputs[i]) + " is the same file as " + describe(input) +
                     ", which it would overwrite");
        }
    }
}

// A missing or read-only folder fails here rather than after the audio is
// written, so a failed run leaves neither file.
void checkFolderWritable(const std::string& path) {
    if (path.empty()) return;
    // Creating a file needs write and search permission on its folder, hence both flags; the file
    // itself need not exist yet.
    if (::access(folderOf(path).c_str(), W_OK | X_OK) != 0)
        fail("cannot write '" + path + "': " + std::strerror(errno));
}

// The cheap checks come first, so that a wrong extension, a clash of names or a bad folder is
// reported before the slow rendering starts. The audio is written before the picture, and both
// come from the same measurement.
void runIr(const IrOptions& options) {
    std::string error;
    if (!isWritableFormat(options.output, error)) fail("cannot write '" + options.output + "': " + error);
    checkDistinctFiles(options);
    checkFolderWritable(options.output);
    checkFolderWritable(options.png);

    // Truncates to whole frames: 0.5 s at 48000 Hz gives 24000. Without --length this is 0, which
    // leaves the length to the measurement.
    const auto frames = static_cast<int64_t>(options.seconds * options.rate);
    ImpulseResponse ir;
    if (!measureImpulseResponse(options.session, options.rate, frames, ir, error)) fail(error);
    if (!writeAudio(options.output, ir.audio, error)) fail(error);
    if (!options.png.empty()) {
        // The cast drops the decimals that std::to_string would print for a double, so the title
        // reads "48000 Hz". The range check on --rate keeps the value well within an int.
        const std::string title =
            "Solenne: " + ir.description + "  (" + std::to_string(static_cast<int>(options.rate)) + " Hz)";
        if (!writeImpulsePicture(ir, title, options.png, error)) fail(error);
    }
    std::printf("%s: %.2f s impulse response at %.0f Hz, %s\n%s", options.output.c_str(),
                static_cast<double>(ir.audio.frames()) / options.rate, options.rate, ir.description.c_str(),
                decayReport(ir).c_str());
}

}  // namespace

// As the parser stores into the shared options only after this function returns, the callback
// holds a share of them. The range check on --rate also keeps runIr from dividing by zero.
void addIrCommand(CLI::App& app) {
    auto options = std::make_shared<IrOptions>();
    CLI::App* cmd = app.add_subcommand(
        "ir",
        "Render the impulse response, measure the reverb's decay (T30, EDT; octave bands) and optionally "
        "draw it.");
    cmd->add_option("OUT", options->output, "Output audio file (.wav, .flac, .aiff, .ogg)")->required();
    cmd->add_option("--png", options->png,
                    "Also draw levels, decay curve, spectrogram and band reverb times into this PNG")
        ->option_text("FILE");
    cmd->add_option("--rate", options->rate, "Sample rate in Hz")
        ->check(CLI::Range(8000.0, 384000.0))
        ->capture_default_str();
    cmd->add_option("--length", options->seconds,
                    "Length in seconds (default: the plug-in's reported tail; 30 s while Freeze holds the "
                    "sound for ever)")
        ->check(CLI::Range(0.0, 600.0));
    addSessionOptions(*cmd, options->session);
    addTempoOption(*cmd, options->session);
    // runIr returns no status; its failures leave through fail, so a normal return means that
    // everything asked for was written.
    cmd->callback([options]() { runIr(*options); });
}

}  // namespace solenne_cli
