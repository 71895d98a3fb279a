// `solenne info`: what a host sees when it scans the bundle.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "Commands.h"
#include "PluginLocation.h"
#include "host/ComponentHandler.h"
#include "host/Module.h"
#include "host/ModuleInfo.h"
#include "host/PluginInstance.h"
#include "host/Strings.h"
#include "irpicture/AtomicFile.h"

namespace solenne_cli {
namespace {

// CLI11 writes the parsed values in here. An empty plugin leaves the choice of bundle to
// choosePlugin's search, and an empty output sends the JSON to stdout.
struct InfoOptions {
    std::string plugin;
    bool moduleInfo = false;
    std::string output;
};

// Only the largest int32_t counts as many; any other number, 0 and 1 included, reads as "limited".
const char* cardinalityText(int32_t cardinality) {
    return cardinality == 0x7FFFFFFF ? "many instances" : "limited";
}

// Parameters and presets as a host shows them: all texts come from the
// controller, so the range is the display text at the two ends.
void printParameters(const vsthost::Module& module) {
    // Declared before the controller because the controller is given its address: locals are
    // destroyed in reverse order, so the handler is still there when the controller goes.
    vsthost::RecordingComponentHandler handler;
    std::string error;
    auto controller = vsthost::ControllerInstance::create(module, &handler, error);
    // A missing controller costs only this section. The reason is printed in its place and runInfo
    // still returns 0, since the factory listing above it stands on its own.
    if (!controller) {
        std::printf("\nParameters: unavailable (%s)\n", error.c_str());
        return;
    }
    Steinberg::Vst::IEditController* c = controller->controller();
    const int32_t count = c->getParameterCount();
    std::printf("\nParameters (%d)\n", count);
    std::printf("  %-10s  %-24s  %-5s  %-32s  %s\n", "id", "title", "units", "range", "default");
    // A parameter whose info cannot be read is skipped, so the table can have fewer rows than the
    // count in its heading.
    for (int32_t i = 0; i < count; ++i) {
        Steinberg::Vst::ParameterInfo info{};
        if (c->getParameterInfo(i, info) != Steinberg::kResultOk) continue;
        const std::string range =
            controller->valueText(info.id, 0.0) + " .. " + controller->valueText(info.id, 1.0);
        // The program-change flag is tested first, so a parameter with both flags is marked
        // "(program change)" and not "(read-only...)". The 128 is the length of the SDK's
        // String128, which title and units are.
        std::printf("  %-10u  %-24s  %-5s  %-32s  %s%s\n", info.id, vsthost::toUtf8(info.title, 128).c_str(),
                    vsthost::toUtf8(info.units, 128).c_str(), range.c_str(),
                    controller->valueText(info.id, info.defaultNormalizedValue).c_str(),
                    (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) ? "  (program change)"
                    : (info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly)
                        ? "  (read-only: the plug-in reports it)"
                        : "");
    }
    Steinberg::Vst::IUnitInfo* units = controller->units();
    // Without the unit interface there are no program lists to ask for, and the parameter table is
    // the whole output.
    if (!units) return;
    for (int32_t l = 0; l < units->getProgramListCount(); ++l) {
        Steinberg::Vst::ProgramListInfo list{};
        if (units->getProgramListInfo(l, list) != Steinberg::kResultOk) continue;
        std::printf("\nPresets: program list \"%s\" (%d)\n", vsthost::toUtf8(list.name, 128).c_str(),
                    list.programCount);
        for (int32_t k = 0; k < list.programCount; ++k) {
            // Cleared for each k, so a call that writes no name prints an empty one instead of
            // repeating the preset before it.
            Steinberg::Vst::String128 name{};
            units->getProgramName(list.id, k, name);
            std::printf("  %2d  %s\n", k, vsthost::toUtf8(name, 128).c_str());
        }
    }
}

// Returns the exit status: 0 when the listing or the JSON came out, 1 when no bundle was found, it
// would not load or the output file could not be written. Errors go to stderr, so redirected
// output never contains them.
int runInfo(const InfoOptions& options) {
    PluginChoice plugin;
    std::string error;
    if (!choosePlugin(options.plugin, plugin, error)) {
        std::fprintf(stderr, "solenne: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<vsthost::Module> module = vsthost::Module::open(plugin.path, error);
    if (!module) {
        std::fprintf(stderr, "solenne: %s\n", pluginLoadError(plugin, error).c_str());
        return 1;
    }
    // This mode returns before any of the listing is printed, so stdout carries the JSON alone and
    // can be piped into a file or a parser.
    if (options.moduleInfo) {
        const std::string json = vsthost::moduleInfoJson(*module);
        if (options.output.empty()) {
            std::fputs(json.c_str(), stdout);
            return 0;
        }
        // The callback writes to the temporary path it is handed, not to options.output, and
        // passes its failure text back through reason.
        const bool written = writeFileAtomically(
            options.output,
            [&json](const std::string& temporary, std::string& reason) {
                FILE* file = std::fopen(temporary.c_str(), "w");
                const bool ok = file && std::fputs(json.c_str(), file) >= 0;
                // fclose is tested first so that an opened file is closed even when fputs failed.
                // Its result counts as well: buffered text may reach the disk only on closing, so
                // a full disk can show up here first.
                if ((file && std::fclose(file) != 0) || !ok) {
                    reason = std::strerror(errno);
                    return false;
                }
                return true;
            },
            error);
        if (written) return 0;
        std::fprintf(stderr, "solenne: %s\n", error.c_str());
        return 1;
    }
    const vsthost::FactoryRecord factory = module->factoryRecord();
    std::printf("Module   %s\n", module->libraryPath().c_str());
    std::printf("Vendor   %s\n", factory.vendor.c_str());
    std::printf("URL      %s\n", factory.url.c_str());
    std::printf("E-mail   %s\n", factory.email.c_str());
    std::printf("Flags    0x%x%s\n", static_cast<unsigned>(factory.flags),
                (factory.flags & 16) ? " (Unicode)" : "");
    const auto classes = module->classes();
    std::printf("\nClasses (%zu)\n", classes.size());
    for (size_t i = 0; i < classes.size(); ++i) {
        const vsthost::ClassRecord& c = classes[i];
        std::printf("  [%zu] %s\n", i, c.name.c_str());
        std::printf("      id             %s\n", c.id.c_str());
        std::printf("      category       %s\n", c.category.c_str());
        std::printf("      sub-categories %s\n", c.subCategories.empty() ? "-" : c.subCategories.c_str());
        std::printf("      version        %s\n", c.version.c_str());
        std::printf("      SDK version    %s\n", c.sdkVersion.c_str());
        // A class may leave its vendor empty; the factory's vendor then stands in for it.
        std::printf("      vendor         %s\n",
                    c.vendor.empty() ? factory.vendor.c_str() : c.vendor.c_str());
        std::printf("      class flags    0x%x%s\n", c.classFlags,
                    (c.classFlags & 1) ? " (distributable)" : "");
        std::printf("      cardinality    %s\n", cardinalityText(c.cardinality));
    }
    // Comes last because it has to create a controller, which can fail; by then the factory and
    // class details are already printed.
    printParameters(*module);
    return 0;
}

}  // namespace

// The options live in a shared_ptr because CLI11 keeps references to their fields and fills them
// while parsing, after this function has returned. The callback's copy of the pointer keeps them
// alive until then.
void addInfoCommand(CLI::App& app) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* cmd =
        app.add_subcommand("info", "Show the plug-in's factory and classes, as a host scans them.");
    cmd->add_option("--plugin", options->plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    CLI::Option* moduleInfo =
        cmd->add_flag("--moduleinfo", options->moduleInfo, "Print the bundle's moduleinfo.json instead");
    // needs() makes the parser reject -o without --moduleinfo, so runInfo never has to deal with
    // an output file for the plain listing.
    cmd->add_option("-o,--output", options->output, "With --moduleinfo: write it to this file")
        ->needs(moduleInfo)
        ->option_text("FILE");
    cmd->callback([options]() {
        const int code = runInfo(*options);
        // A CLI11 callback returns nothing, so a failing status travels as an exception that
        // carries the exit code.
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace solenne_cli
