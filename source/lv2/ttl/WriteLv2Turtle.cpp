// solenne_lv2_ttl OUT_DIR BINARY [UI_BINARY]: writes the LV2 bundle's
// manifest.ttl, solenne.ttl and presets.ttl into OUT_DIR, for the DSP library
// named BINARY and the editor's library UI_BINARY when there is one (both
// relative to the bundle), each under a temporary name and then renamed.
// Run by the build; the product version is compiled in (SOLENNE_PRODUCT_VERSION).

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Lv2Turtle.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: solenne_lv2_ttl OUT_DIR BINARY [UI_BINARY]\n";
        return 2;
    }
    using namespace quorelle::solenne::lv2;
    try {
        const fs::path folder = argv[1];
        const BundleFacts facts{argv[2], SOLENNE_PRODUCT_VERSION, argc == 4 ? argv[3] : ""};
        // Every document is made before any is written, so a failure leaves the old ones.
        const std::string manifest = manifestTurtle(facts);
        const std::string plugin = pluginTurtle(facts);
        const std::string presets = presetsTurtle();
        fs::create_directories(folder);
        writeFile(folder / "manifest.ttl", manifest);
        writeFile(folder / "solenne.ttl", plugin);
        writeFile(folder / "presets.ttl", presets);
    } catch (const std::exception& e) {
        std::cerr << "solenne_lv2_ttl: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
