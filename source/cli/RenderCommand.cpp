// `solenne render IN OUT`: a file through the plug-in, with its tail.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Commands.h"
#include "FileIdentity.h"
#include "Progress.h"

namespace solenne_cli {
namespace {

// Renders an audio file through the plug-in with a tail of silence behind it, writes the result
// and reports clipping and a summary. addRenderCommand binds the command line to one shared
// RenderOptions, which runRender receives once parsing has filled it. The output name is checked
// before the input is read or the plug-in loaded, so a bad name costs no render. Each failure goes
// through fail, which throws, so later steps can rely on the earlier ones having worked.
struct RenderOptions {
    SessionOptions session;
    std::string input;
    std::string output;
    std::string tail = "auto";
    bool quiet = false;
    bool mono = false;
};

// A level of 1.0 gives 0 dB and 0.5 about -6.0. Zero and NaN both fail the comparison and give
// minus infinity, so silence needs no special case when printed.
double decibels(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY; }

// Call this after the session has started, since 'auto' relies on what the running processor
// reports. A typed length is converted directly: 2.5 at 48000 Hz gives 120000 frames.
int64_t tailFrames(const std::string& tail, PluginSession& session, double sampleRate) {
    if (tail == "auto") return session.automaticTail(sampleRate);
    char* end = nullptr;
    const double seconds = std::strtod(tail.c_str(), &end);
    // The first test catches text with no number in it, the second anything left over, as in "2s".
    // The negated comparison refuses NaN along with negative values, and infinity fails the upper
    // bound.
    if (end == tail.c_str() || *end != '\0' || !(seconds >= 0.0) || seconds > 3600.0)
        fail("--tail takes seconds (0 to 3600) or 'auto', not '" + tail + "'");
    return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

void runRender(const RenderOptions& options) {
    std::string error;
    if (!isWritableFormat(options.output, error)) fail("cannot write '" + options.output + "': " + error);
    // The output replaces its file only at the end; naming the input there
    // would lose the dry take.
    if (sameFile(options.input, options.output))
        fail("the output '" + options.output + "' is the input file; name another file for the output");
    Audio input;
    std::string note;
    if (!readAudio(options.input, input, error, &note)) fail("cannot read '" + options.input + "': " + error);
    if (!note.empty()) std::fprintf(stderr, "solenne: '%s' %s\n", options.input.c_str(), note.c_str());
    // A reverb widens: mono input gives stereo output (the mono signal on both
    // inputs), unless --mono asks for the plug-in's mono layout.
    if (input.channels.size() == 1 && !options.mono) input.channels.push_back(input.channels[0]);
    auto session = PluginSession::open(options.session, error);
    if (!session) fail(error);
    // The channel count is taken after the mono signal was doubled, so it is 1 only for a mono
    // file with --mono. A stereo file stays stereo even with that flag.
    if (!session->start(input.sampleRate, static_cast<int>(input.channels.size()), error)) fail(error);
    const int64_t extra = tailFrames(options.tail, *session, input.sampleRate);
    ProgressBar bar(input.sampleRate, !options.quiet);
    const Audio output =
        session->render(input, extra, [&bar](int64_t done, int64_t total) { bar.update(done, total); });
    bar.finish();
    if (!writeAudio(options.output, output, error)) fail(error);
    const double peak = peakLevel(output);
    // Only integer formats cut off samples beyond full scale, so for other formats nothing is
    // counted. The warning below is printed even with --quiet, because it concerns the written
    // file.
    const int64_t clipped = storesIntegerSamples(options.output) ? samplesBeyondFullScale(output) : 0;
    if (clipped > 0) {
        std::fprintf(stderr, "solenne: %lld samples of '%s' clipped at full scale (peak %+.1f dBFS)\n",
                     static_cast<long long>(clipped), options.output.c_str(), decibels(peak));
    }
    if (!options.quiet) {
        std::printf("%s: %s, %.2f s (%.2f s tail) at %.0f Hz, %s, peak %.1f dBFS -> %s\n",
                    options.input.c_str(), session->description().c_str(),
                    static_cast<double>(output.frames()) / input.sampleRate,
                    static_cast<double>(extra) / input.sampleRate, input.sampleRate,
                    output.channels.size() == 1 ? "mono" : "stereo", decibels(peak), options.output.c_str());
    }
}

}  // namespace

void addRenderCommand(CLI::App& app) {
    // The options keep references to these fields, and parsing happens after this function has
    // returned. The callback's copy of the pointer keeps the fields alive until then.
    auto options = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand("render", "Render an audio file through the reverb, tail included.");
    cmd->add_option("IN", options->input, "Input audio file (WAV, FLAC, AIFF, OGG; mono or stereo)")
        ->required();
    cmd->add_option("OUT", options->output,
                    "Output file; format by extension (.wav is 32-bit float, .flac and .aiff 24-bit, .ogg)")
        ->required();
    addSessionOptions(*cmd, options->session);
    cmd->add_option("--block", options->session.block, "Frames per processing block")
        ->check(CLI::Range(1, 65536))
        ->capture_default_str();
    cmd->add_flag("--double", options->session.useDouble, "Process 64-bit samples");
    addTempoOption(*cmd, options->session);
    cmd->add_option("--tail", options->tail,
                    "Seconds of tail after the input, or 'auto' (the plug-in's report; 30 s while Freeze "
                    "holds the sound for ever)")
        ->option_text("SECONDS|auto")
        ->capture_default_str();
    cmd->add_flag("--quiet", options->quiet, "No progress bar and no summary");
    cmd->add_flag("--mono", options->mono,
                  "Mono input gives mono output (the plug-in's mono layout) instead of stereo");
    // This runs inside app.parse, so the CLI::RuntimeError thrown by fail reaches main as a parse
    // error with exit code 1.
    cmd->callback([options]() { runRender(*options); });
}

}  // namespace solenne_cli
