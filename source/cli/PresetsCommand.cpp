// `solenne presets`: the factory presets with their main values, or with
// --export DIR as .vstpreset files.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    // Empty means list the presets instead of exporting them.
    std::string exportDir;
};

// A file name from a preset name: without the factory prefix, no slashes.
std::string fileNameFor(std::string name) {
    // The prefix test is exact, unlike the lookup by name. "[FP] Small/Large" becomes
    // "Small-Large.vstpreset"; a slash left in place would be taken for a folder.
    if (name.compare(0, 5, "[FP] ") == 0) name = name.substr(5);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':') c = '-';
    return name + ".vstpreset";
}

bool writePreset(PluginSession& session, const FUID& processorClass, const std::string& path,
                 std::string& error) {
    // The callback writes to the temporary path it is given and reports failure through its return
    // value and reason.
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
            // Released before the callback returns, so the file is closed by the time
            // writeFileAtomically() goes on with it.
            file->release();
            if (!saved) reason = "the plug-in's state could not be saved";
            return saved;
        },
        error);
}

// The parameters a preset list shows, by title, and their column widths.
struct Column {
    // Compared exactly with the controller's parameter title, including case and spaces; heading
    // is the text printed instead.
    const char* title;
    const char* heading;
    // The minimum width: longer texts are not cut and push the rest of the row to the right.
    int width;
};
constexpr Column kColumns[] = {
    {"Room Size", "Room", 16}, {"ReverbTime", "Time", 8},   {"PreDelay", "Pre-delay", 10},
    {"MasterMix", "Mix", 8},   {"Brightness", "Bright", 9}, {"Early/Late", "Early/Late", 10},
};

// Each factory preset's index, name and main values, as the controller shows
// them once the preset is chosen.
void listPresets(const std::string& plugin) {
    SessionOptions base;
    // Only the bundle is set, so a single session with default settings serves the whole list.
    base.plugin = plugin;
    std::string error;
    auto session = PluginSession::open(base, error);
    if (!session) fail(error);
    vsthost::ControllerInstance& controller = session->controller();
    IUnitInfo* units = controller.units();
    ProgramListInfo list{};
    const int64_t programId = controller.programChangeId();
    if (!units || programId < 0 || units->getProgramListCount() < 1 ||
        units->getProgramListInfo(0, list) != kResultOk)
        fail("the plug-in has no presets");
    std::vector<int64_t> ids;
    for (const Column& column : kColumns) {
        // Wider than ParamID, which is unsigned, so that -1 can stand for a title that was not
        // found; its column then shows "-" in every row.
        int64_t id = -1;
        for (int32 i = 0; i < controller.controller()->getParameterCount(); ++i) {
            ParameterInfo info{};
            if (controller.controller()->getParameterInfo(i, info) == kResultOk &&
                vsthost::toUtf8(info.title, 128) == column.title)
                id = info.id;
        }
        // Added even when nothing was found, because ids and kColumns are read with the same index
        // below.
        ids.push_back(id);
    }
    std::printf("%3s  %-22s", "#", "Preset");
    for (const Column& column : kColumns) std::printf("%-*s", column.width, column.heading);
    std::printf("\n");
    for (int32 k = 0; k < list.programCount; ++k) {
        String128 wide{};
        units->getProgramName(list.id, k, wide);
        // The same mapping as in PluginSession::applyPreset(), so the number printed in a row is
        // the one --preset takes. With 5 programs, row 3 sets 3 / 4 = 0.75.
        const double value = list.programCount > 1 ? static_cast<double>(k) / (list.programCount - 1) : 0.0;
        // The program is set on the controller alone, since the values printed below are read from
        // it; no processing is needed for the list.
        controller.controller()->setParamNormalized(static_cast<ParamID>(programId), value);
        std::printf("%3d  %-22s", k, vsthost::toUtf8(wide, 128).c_str());
        for (size_t c = 0; c < ids.size(); ++c) {
            const std::string text =
                ids[c] < 0 ? "-"
                           : controller.valueText(
                                 static_cast<ParamID>(ids[c]),
                                 controller.controller()->getParamNormalized(static_cast<ParamID>(ids[c])));
            std::printf("%-*s", kColumns[c].width, text.c_str());
        }
        std::printf("\n");
    }
    std::printf(
        "\nUse one with --preset NAME or --preset INDEX; presets --export DIR writes them as .vstpreset "
        "files.\n");
}

void runPresets(const PresetsOptions& options) {
    if (options.exportDir.empty()) {
        listPresets(options.plugin);
        return;
    }
    std::error_code created;
    std::filesystem::create_directories(options.exportDir, created);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (created) fail("cannot create '" + options.exportDir + "': " + created.message());

    SessionOptions base;
    base.plugin = options.plugin;
    std::string error;
    // This session only supplies the names. It has to live through the loop because units belongs
    // to its controller.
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
        // Each preset gets a fresh session, so nothing of the previous one can end up in its file.
        // It is passed by index, which stays unambiguous even if two names were equal.
        SessionOptions withPreset = base;
        withPreset.preset = std::to_string(k);
        auto session = PluginSession::open(withPreset, error);
        // No audio is rendered, but start() is needed: its parameter-only call hands the program
        // change to the processor, whose state is then saved. Without it the file would be written
        // before the preset had reached the processor.
        if (!session || !session->start(48000.0, 2, error)) fail(error);
        const std::string path = options.exportDir + "/" + fileNameFor(name);
        // The first failure ends the export; files already written stay in the folder.
        if (!writePreset(*session, session->processorClass(), path, error)) fail(error);
        std::printf("%s\n", path.c_str());
    }
}

}  // namespace

void addPresetsCommand(CLI::App& app) {
    // Shared ownership, because the parser fills these fields and runs the callback only after
    // this function has returned.
    auto options = std::make_shared<PresetsOptions>();
    CLI::App* cmd = app.add_subcommand(
        "presets", "List the factory presets with their main values, or export them as .vstpreset files.");
    cmd->add_option("--export", options->exportDir,
                    "Write the presets as .vstpreset files into this folder (created if missing)")
        ->option_text("DIR");
    cmd->add_option("--plugin", options->plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    cmd->callback([options]() { runPresets(*options); });
}

}  // namespace solenne_cli
