// write_moduleinfo BUNDLE OUT: loads the bundle as a host of this platform
// does and writes its moduleinfo.json to OUT (through a temporary file, so a
// failure leaves no partial file). The Windows build runs it under Wine.

#include <cstdio>
#include <fstream>
#include <string>

#include "host/Module.h"
#include "host/ModuleInfo.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_moduleinfo BUNDLE OUT\n");
        return 2;
    }
    std::string error;
    auto module = vsthost::Module::open(argv[1], error);
    if (!module) {
        std::fprintf(stderr, "write_moduleinfo: cannot load %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string json = vsthost::moduleInfoJson(*module);
    const std::string out = argv[2];
    const std::string temporary = out + ".partial";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << json;
    file.close();
    // Windows does not rename over an existing file.
    std::remove(out.c_str());
    if (!file || std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "write_moduleinfo: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
