#pragma once
// Which Solenne.vst3 the tool loads when the user names none with --plugin.
//
// The tool looks, in this order:
//   1. beside itself: <tool's folder>/Solenne.vst3. The build's own tool
//      (build/solenne) sits beside the bundle it was built with, and install.sh
//      links the bundle it installed beside the tool it installed, so each tool
//      finds the bundle that came with it, wherever VST3_DIR pointed;
//   2. in the unpacked release folder: <tool's folder>/../Solenne.vst3 (the
//      archive keeps the tool in bin/ and the bundle at the top);
//   3. in the plug-in folder of the tool's own installation:
//      <tool's folder>/../lib/vst3/Solenne.vst3, so the packaged tool
//      (/usr/bin/solenne) loads the packaged bundle (/usr/lib/vst3) even when
//      the user also has a copy in ~/.vst3;
//   4. in $VST3_DIR, when it is set;
//   5. where Linux hosts look: ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3.
// The tool's folder is its real location (/proc/self/exe), so a symbolic link
// to the tool in some other folder changes nothing. The search uses no path
// known at build time: a copy of the build's tool installed elsewhere never
// reaches back into the build folder, whether or not that folder still exists.

#include <string>
#include <vector>

namespace solenne_cli {

/// The bundle to load and how it was chosen.
struct PluginChoice {
    std::string path;
    bool searched = false;  ///< found by the search rather than named with --plugin
};

/// The bundles the search tries, in order, for a tool at `toolPath` with the
/// given VST3_DIR and HOME (null or empty when unset). Without a tool path the
/// places beside the tool are left out.
std::vector<std::string> pluginSearchPlaces(const std::string& toolPath, const char* vst3Dir,
                                            const char* home);

/// The running tool's own file, symbolic links resolved; empty when unknown.
std::string runningToolPath();

/// The bundle to load: `requested` when the user named one, otherwise the first
/// place of the search that holds a Linux module (its real path). When none
/// does, returns false and `error` names the folders looked in and how to name
/// the bundle instead.
bool choosePlugin(const std::string& requested, PluginChoice& choice, std::string& error);

/// The one-line message for a bundle that would not load.
std::string pluginLoadError(const PluginChoice& choice, const std::string& why);

}  // namespace solenne_cli
