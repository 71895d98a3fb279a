#pragma once
// The plug-in as the command-line tool drives it: processor and controller from
// the bundle, set up the way a DAW sets them up. Presets are program changes,
// set on the controller and passed to the processor as a DAW passes them;
// values given by the user go through the controller's text entry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "host/Module.h"
#include "host/ParameterRouter.h"
#include "host/PluginInstance.h"
#include "params/ParamDescriptor.h"

namespace solenne_cli {

/// The options every command that runs the plug-in shares.
struct SessionOptions {
    std::string plugin;                 ///< bundle path; empty for the default
    std::string preset;                 ///< factory preset name or index
    std::string presetFile;             ///< a .vstpreset to load first
    std::vector<std::string> settings;  ///< NAME=VALUE, applied last, in order
    int block = 512;
    bool useDouble = false;
    double tempo = 0.0;  ///< the session's tempo in BPM; 0 for none (the plug-in then assumes 120)
};

/// How long an automatic tail lasts when the plug-in reports an endless one
/// (Freeze on holds its sound for as long as it is on).
constexpr double kEndlessTailSeconds = 30.0;

/// Called while rendering with the frames done and the frames in all.
using ProgressFunction = std::function<void(int64_t done, int64_t total)>;

class PluginSession {
public:
    /// Loads the bundle, creates and initializes processor and controller, and
    /// applies the preset file, the preset and the settings. nullptr on error.
    static std::unique_ptr<PluginSession> open(const SessionOptions& options, std::string& error);
    ~PluginSession();

    /// Sets up processing for `channels` (1 or 2) at `sampleRate` and activates it.
    bool start(double sampleRate, int channels, std::string& error);

    /// The processor's reported tail in samples (after the settings took effect).
    uint32_t tailSamples() const;
    /// The tail to render after the input when the plug-in decides it: its
    /// report, or kEndlessTailSeconds at `sampleRate` when the report is an
    /// endless tail, said once on stderr.
    int64_t automaticTail(double sampleRate) const;

    /// Renders `input` followed by `extraFrames` of silence, block by block.
    Audio render(const Audio& input, int64_t extraFrames, const ProgressFunction& progress = nullptr);

    /// A short description of what was applied, e.g. "[FP] Wash, ReverbTime=2.5".
    const std::string& description() const { return description_; }
    /// The reverb time in seconds as the controller shows it; 0 when unknown.
    double reverbTimeSeconds() const;

    /// Class id of the processor, as .vstpreset files record it.
    const Steinberg::FUID& processorClass() const { return processorClass_; }
    vsthost::ProcessorInstance& processor() { return *processor_; }
    vsthost::ControllerInstance& controller() { return *controller_; }

private:
    PluginSession() = default;
    bool applyPresetFile(const std::string& path, std::string& error);
    bool applyPreset(const std::string& preset, std::string& error);
    bool applySetting(const std::string& setting, std::string& error);
    /// Tells the user when a typed value lies outside the parameter's range
    /// (the plug-in clamps it).
    void noteClamping(Steinberg::Vst::ParamID id, const std::string& title,
                      const quorelle::ParamDescriptor& row, const std::string& typed, double plain);

    std::unique_ptr<vsthost::Module> module_;
    vsthost::ParameterRouter host_;
    std::unique_ptr<vsthost::ProcessorInstance> processor_;
    std::unique_ptr<vsthost::ControllerInstance> controller_;
    int channels_ = 2;
    int block_ = 512;
    bool useDouble_ = false;
    std::string description_;
    Steinberg::FUID processorClass_;
};

}  // namespace solenne_cli
