/*
 * Finds the plug-in bundle to load and words the errors when that fails. A path the user named is
 * taken as it is; otherwise choosePlugin builds a list of candidates from the tool's own location,
 * VST3_DIR, HOME and the system folders, and takes the first that contains a module file. The
 * choice records whether it was searched for, which later decides the wording of pluginLoadError.
 * Nothing is kept between calls.
 */
#include "PluginLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "FileIdentity.h"

namespace solenne_cli {
namespace {

constexpr const char* kBundleName = "Solenne.vst3";
constexpr const char* kModuleInBundle = "/Contents/x86_64-linux/Solenne.so";

// Turns "/a//" into "/a" but leaves a lone "/" alone. It keeps spellings of one folder equal,
// which the duplicate test in pluginSearchPlaces needs as it compares text.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The root already ends in a slash; joining it like other folders would give "//Solenne.vst3".
std::string bundleIn(const std::string& folder) {
    return folder == "/" ? std::string("/") + kBundleName : folder + "/" + kBundleName;
}

// A bundle counts only with its module inside: an empty or half-copied
// Solenne.vst3 must not hide a good one further down the list.
bool holdsModule(const std::string& bundle) {
    struct stat st {};
    return stat((bundle + kModuleInBundle).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Falls back to the path as given when it cannot be resolved.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

std::vector<std::string> pluginSearchPlaces(const std::string& toolPath, const char* vst3Dir,
                                            const char* home) {
    std::vector<std::string> places;
    // A repeated bundle keeps its first, higher place. For /usr/bin/solenne the tool's own
    // lib/vst3 is /usr/lib/vst3, so the system entry further down is dropped.
    auto add = [&places](const std::string& bundle) {
        if (std::find(places.begin(), places.end(), bundle) == places.end()) places.push_back(bundle);
    };
    if (!toolPath.empty()) {
        const std::string toolFolder = folderOf(toolPath);
        const std::string prefix = folderOf(toolFolder);
        add(bundleIn(toolFolder));
        add(bundleIn(prefix));
        add(bundleIn((prefix == "/" ? std::string() : prefix) + "/lib/vst3"));
    }
    if (vst3Dir && *vst3Dir) add(bundleIn(withoutTrailingSlashes(vst3Dir)));
    if (home && *home) add(bundleIn(withoutTrailingSlashes(home) + "/.vst3"));
    add(bundleIn("/usr/lib/vst3"));
    add(bundleIn("/usr/local/lib/vst3"));
    return places;
}

std::string runningToolPath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length; -1 on
    // failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool choosePlugin(const std::string& requested, PluginChoice& choice, std::string& error) {
    if (!requested.empty()) {
        // Not checked here: a wrong path shows up when the module is opened.
        choice = PluginChoice{requested, false};
        return true;
    }
    const std::vector<std::string> places =
        pluginSearchPlaces(runningToolPath(), std::getenv("VST3_DIR"), std::getenv("HOME"));
    for (const std::string& bundle : places) {
        if (holdsModule(bundle)) {
            choice = PluginChoice{realPath(bundle), true};
            return true;
        }
    }
    std::string folders;
    for (size_t i = 0; i < places.size(); ++i) {
        // Three folders read "a, b or c".
        if (i > 0) folders += i + 1 == places.size() ? " or " : ", ";
        folders += folderOf(places[i]);
    }
    error = std::string("no plug-in found: there is no ") + kBundleName + " in " + folders +
            "; give its path with --plugin PATH/" + kBundleName;
    return false;
}

std::string pluginLoadError(const PluginChoice& choice, const std::string& why) {
    std::string message = "cannot load plug-in '" + choice.path + "': " + why;
    if (choice.searched) message += std::string("; --plugin PATH/") + kBundleName + " loads another";
    return message;
}

}  // namespace solenne_cli
