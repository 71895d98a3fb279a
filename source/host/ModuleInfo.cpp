// The module-info file, from the factory and class records of a loaded module.

#include "host/ModuleInfo.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace vsthost {
namespace {

// Returns the text with its quotation marks already around it. Bytes from 0x80 up pass through
// unchanged, so the output is valid UTF-8 only when the input is.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    // The escape takes 6 characters and a terminating null, 7 of the 8 bytes.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The snapshot pictures the bundle carries for a class, as module-info entries.
std::string snapshotsOf(const Module& module, const std::string& classId) {
    // The module file lives in <bundle>/Contents/<platform folder>/.
    std::string resources = module.libraryPath();
    // The first cut drops the file name, the second the platform folder:
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so" becomes "/x/Foo.vst3/Contents". A module opened
    // as a bare file gets the same two cuts, so its pictures are sought relative to wherever it
    // lies.
    for (int up = 0; up < 2; ++up) resources = resources.substr(0, resources.find_last_of("/\\"));
    resources += "/Resources/";
    const std::string path = "Snapshots/" + classId + "_snapshot.png";
    // Opening the file serves as the existence test. The empty result leaves the class with an
    // empty Snapshots list, and the entry below holds the path relative to Resources, not the full
    // one tested here.
    if (!std::ifstream(resources + path).good()) return std::string();
    return "\n        {\n          \"Scale Factor\": 1.0,\n          \"Path\": " + jsonString(path) +
           "\n        }\n      ";
}

}  // namespace

std::string moduleInfoJson(const Module& module) {
    const FactoryRecord factory = module.factoryRecord();
    const auto classes = module.classes();
    std::string name = module.libraryPath().substr(module.libraryPath().find_last_of("/\\") + 1);
    // Drops just the last extension: "Foo.so" gives "Foo", "Foo.1.so" gives "Foo.1". A name
    // without a dot stays whole.
    name = name.substr(0, name.find_last_of('.'));
    const auto flag = [&factory](int bit) { return std::string((factory.flags & bit) ? "true" : "false"); };

    std::string json = "{\n";
    json += "  \"Name\": " + jsonString(name) + ",\n";
    // The factory record carries no version, so the first class's version stands for the module.
    json += "  \"Version\": " + jsonString(classes.empty() ? std::string() : classes[0].version) + ",\n";
    json += "  \"Factory Info\": {\n";
    json += "    \"Vendor\": " + jsonString(factory.vendor) + ",\n";
    json += "    \"URL\": " + jsonString(factory.url) + ",\n";
    json += "    \"E-Mail\": " + jsonString(factory.email) + ",\n";
    json += "    \"Flags\": {\n";
    json += "      \"Unicode\": " + flag(Steinberg::PFactoryInfo::kUnicode) + ",\n";
    json += "      \"Classes Discardable\": " + flag(Steinberg::PFactoryInfo::kClassesDiscardable) + ",\n";
    json +=
        "      \"Component Non Discardable\": " + flag(Steinberg::PFactoryInfo::kComponentNonDiscardable) +
        "\n";
    json += "    }\n  },\n";
    json += "  \"Compatibility\": [],\n";
    json += "  \"Classes\": [";
    for (size_t i = 0; i < classes.size(); ++i) {
        const ClassRecord& c = classes[i];
        std::string subCategories;
        // Splits at the bars, so "Fx|Delay" gives two entries. An empty text gives none, but an
        // empty piece is kept: for "Fx|" start becomes 3, equal to the size, which the <= still
        // admits, and substr(3) is a valid empty string.
        for (size_t start = 0; !c.subCategories.empty() && start <= c.subCategories.size();) {
            const size_t bar = c.subCategories.find('|', start);
            const size_t length = bar == std::string::npos ? std::string::npos : bar - start;
            subCategories +=
                (subCategories.empty() ? "" : ", ") + jsonString(c.subCategories.substr(start, length));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // The comma goes before each class but the first, because JSON forbids one after the last.
        json += std::string(i ? "," : "") + "\n    {\n";
        json += "      \"CID\": " + jsonString(c.id) + ",\n";
        json += "      \"Category\": " + jsonString(c.category) + ",\n";
        json += "      \"Name\": " + jsonString(c.name) + ",\n";
        // Classes described only by the oldest record have no vendor, so the factory's fills in.
        json += "      \"Vendor\": " + jsonString(c.vendor.empty() ? factory.vendor : c.vendor) + ",\n";
        json += "      \"Version\": " + jsonString(c.version) + ",\n";
        json += "      \"SDKVersion\": " + jsonString(c.sdkVersion) + ",\n";
        json += "      \"Sub Categories\": [" + subCategories + "],\n";
        json += "      \"Class Flags\": " + std::to_string(c.classFlags) + ",\n";
        json += "      \"Cardinality\": " + std::to_string(c.cardinality) + ",\n";
        json += "      \"Snapshots\": [" + snapshotsOf(module, c.id) + "]\n    }";
    }
    json += "\n  ]\n}\n";
    return json;
}

}  // namespace vsthost
