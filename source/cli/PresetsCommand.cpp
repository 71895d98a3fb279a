// `solenne presets --export DIR`: the factory presets as .vstpreset files.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "host/Strings.h"
#include "irpicture/AtomicFile.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/vstpresetfile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace solenne_cli {
namespace {

struct PresetsOptions {
    std::string plugin;
    std::string exportDir;
};

// A file name from a preset name: without the factory prefix, no slashes.
std::string fileNameFor(std::string name) {
    if (name.compare(0, 5, "[FP] ") == 0) name = name.substr(5);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':') c = '-';
    return name + ".vstpreset";
}

bool writePreset(PluginSession& session, const FUID& processorClass, const std::string& path,
                 std::string& error) {
    return writeFileAtomically(
        path,
        [&](const std::string& temporary, std::string& reason) {
            IBStream* file = FileStream::open(temporary.c_str(), "wb");
            if (!file) {
                reason = std::strerror(errno);
                return false;
            }
            const bool saved = PresetFile::savePreset(file, processorClass, session.processor().component(),
                                                      session.controller().controller());
            file->release();
            if (!saved) reason = "the plug-in's state could not be saved";
            return saved;
        },
        error);
}

void runPresets(const PresetsOptions& options) {
    if (options.exportDir.empty()) fail("say where to write the presets: presets --export DIR");
    std::error_code created;
    std::filesystem::create_directories(options.exportDir, created);
    if (created) fail("cannot create '" + options.exportDir + "': " + created.message());

    SessionOptions base;
    base.plugin = options.plugin;
    std::string error;
    auto probe = PluginSession::open(base, error);
    if (!probe) fail(error);
    IUnitInfo* units = probe->controller().units();
    ProgramListInfo list{};
    if (!units || units->getProgramListCount() < 1 || units->getProgramListInfo(0, list) != kResultOk)
        fail("the plug-in has no presets");
    for (int32 k = 0; k < list.programCount; ++k) {
        String128 wide{};
        units->getProgramName(list.id, k, wide);
        const std::string name = vsthost::toUtf8(wide, 128);
        SessionOptions withPreset = base;
        withPreset.preset = std::to_string(k);
        auto session = PluginSession::open(withPreset, error);
        if (!session || !session->start(48000.0, 2, error)) fail(error);
        const std::string path = options.exportDir + "/" + fileNameFor(name);
        if (!writePreset(*session, session->processorClass(), path, error)) fail(error);
        std::printf("%s\n", path.c_str());
    }
}

}  // namespace

void addPresetsCommand(CLI::App& app) {
    auto options = std::make_shared<PresetsOptions>();
    CLI::App* cmd = app.add_subcommand("presets", "Export the factory presets as .vstpreset files.");
    cmd->add_option("--export", options->exportDir, "Folder to write the presets into (created if missing)")
        ->option_text("DIR")
        ->required();
    cmd->add_option("--plugin", options->plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    cmd->callback([options]() { runPresets(*options); });
}

}  // namespace solenne_cli
