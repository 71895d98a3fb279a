// `solenne info`: what a host sees when it scans the bundle.

#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "host/Module.h"

namespace solenne_cli {
namespace {

struct InfoOptions {
    std::string plugin;
};

const char* cardinalityText(int32_t cardinality) {
    return cardinality == 0x7FFFFFFF ? "many instances" : "limited";
}

int runInfo(const InfoOptions& options) {
    const std::string path = options.plugin.empty() ? vsthost::defaultBundlePath() : options.plugin;
    std::string error;
    std::unique_ptr<vsthost::Module> module = vsthost::Module::open(path, error);
    if (!module) {
        std::fprintf(stderr, "solenne: cannot load plug-in '%s': %s\n", path.c_str(), error.c_str());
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
        std::printf("      vendor         %s\n", c.vendor.empty() ? factory.vendor.c_str() : c.vendor.c_str());
        std::printf("      class flags    0x%x%s\n", c.classFlags, (c.classFlags & 1) ? " (distributable)" : "");
        std::printf("      cardinality    %s\n", cardinalityText(c.cardinality));
    }
    return 0;
}

}  // namespace

void addInfoCommand(CLI::App& app) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* cmd = app.add_subcommand("info", "Show the plug-in's factory and classes, as a host scans them.");
    cmd->add_option("--plugin", options->plugin, "Bundle (.vst3 folder) or module (.so) to load")
        ->option_text("PATH");
    cmd->callback([options]() {
        const int code = runInfo(*options);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace solenne_cli
