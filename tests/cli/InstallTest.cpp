// Which bundle the tool loads when no --plugin is given: copies of the built
// tool in the layouts a build, the unpacked archive and install.sh leave, with
// HOME and VST3_DIR pointing into a scratch folder.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs `tool ARGS` with HOME set and VST3_DIR set or removed.
ToolRun runTool(const fs::path& tool, const std::string& args, const fs::path& home,
                const std::string& vst3Dir) {
    const fs::path out = home.parent_path() / "out.txt", err = home.parent_path() / "err.txt";
    const std::string env = "env " +
                            (vst3Dir.empty() ? std::string("-u VST3_DIR") : "VST3_DIR=" + quoted(vst3Dir)) +
                            " HOME=" + quoted(home.string()) + " ";
    const std::string command =
        env + quoted(tool.string()) + " " + args + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

// The bundle `solenne info` says it loaded.
std::string loadedBundle(const std::string& infoOutput) {
    const std::string key = "Module   ", tail = "/Contents/x86_64-linux/Solenne.so";
    const size_t start = infoOutput.find(key);
    if (start == std::string::npos) return std::string();
    const size_t end = infoOutput.find(tail, start);
    return end == std::string::npos ? std::string()
                                    : infoOutput.substr(start + key.size(), end - start - key.size());
}

class ScratchFolder {
public:
    ScratchFolder() {
        char dir[] = "/tmp/solenne-install-XXXXXX";
        if (mkdtemp(dir)) root_ = fs::canonical(dir);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// A copy of the built tool at `tool`, as the archive carries it.
void placeTool(const fs::path& tool) {
    fs::create_directories(tool.parent_path());
    fs::copy_file(SOLENNE_CLI, tool);
}

void placeBundle(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy(SOLENNE_TEST_BUNDLE, folder / "Solenne.vst3", fs::copy_options::recursive);
}

bool systemHasBundle() {
    for (const char* folder : {"/usr/lib/vst3", "/usr/local/lib/vst3"})
        if (fs::exists(fs::path(folder) / "Solenne.vst3")) return true;
    return false;
}

}  // namespace

// Places are folders under the scratch root: "prefix/bin" holds the tool,
// "prefix" is the unpacked archive, "prefix/lib/vst3" the plug-in folder of
// the tool's own installation (as /usr/lib/vst3 is for /usr/bin/solenne),
// "plugins" a VST3_DIR of the user's own and "home/.vst3" the user's VST3 folder.
TEST(PluginSearch, TheToolLoadsTheFirstBundleOfItsSearch) {
    struct Case {
        const char* name;
        std::vector<std::string> bundles;  ///< folders holding a copy of the bundle
        std::string link;                  ///< prefix/bin/Solenne.vst3 links here, when not empty
        std::string emptyFolder;           ///< a Solenne.vst3 without its module in this folder
        bool setVst3Dir;                   ///< VST3_DIR=plugins while the tool runs
        std::string expected;              ///< the folder whose bundle loads
    };
    const std::vector<Case> cases = {
        {"beside the tool first",
         {"prefix/bin", "prefix", "plugins", "home/.vst3"},
         "",
         "",
         true,
         "prefix/bin"},
        {"the link install.sh leaves", {"plugins", "home/.vst3"}, "plugins", "", false, "plugins"},
        {"the unpacked archive",
         {"prefix", "prefix/lib/vst3", "plugins", "home/.vst3"},
         "",
         "",
         true,
         "prefix"},
        {"the installation's own plug-in folder before VST3_DIR",
         {"prefix/lib/vst3", "plugins", "home/.vst3"},
         "",
         "",
         true,
         "prefix/lib/vst3"},
        {"the installation's own plug-in folder before the user's",
         {"prefix/lib/vst3", "home/.vst3"},
         "",
         "",
         false,
         "prefix/lib/vst3"},
        {"VST3_DIR before the user's folder", {"plugins", "home/.vst3"}, "", "", true, "plugins"},
        {"the user's VST3 folder", {"home/.vst3"}, "", "", false, "home/.vst3"},
        {"VST3_DIR unset is not searched", {"plugins", "home/.vst3"}, "", "", false, "home/.vst3"},
        {"a bundle without its module is passed over", {"home/.vst3"}, "", "prefix/bin", false, "home/.vst3"},
        {"a link to a removed bundle is passed over", {"home/.vst3"}, "gone", "", false, "home/.vst3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const fs::path& root = scratch.root();
        ASSERT_FALSE(root.empty());
        const fs::path tool = root / "prefix/bin/solenne";
        placeTool(tool);
        fs::create_directories(root / "home");
        for (const std::string& folder : c.bundles) placeBundle(root / folder);
        if (!c.link.empty())
            fs::create_directory_symlink(root / c.link / "Solenne.vst3", root / "prefix/bin/Solenne.vst3");
        if (!c.emptyFolder.empty()) fs::create_directories(root / c.emptyFolder / "Solenne.vst3/Contents");

        const ToolRun run =
            runTool(tool, "info", root / "home", c.setVst3Dir ? (root / "plugins").string() : "");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(loadedBundle(run.out), (root / c.expected / "Solenne.vst3").string()) << run.out;
    }
}

TEST(PluginSearch, TheBuildsToolLoadsTheBuildsBundle) {
    ScratchFolder scratch;
    placeBundle(scratch.root() / "plugins");
    placeBundle(scratch.root() / "home/.vst3");
    const ToolRun run =
        runTool(SOLENNE_CLI, "info", scratch.root() / "home", (scratch.root() / "plugins").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(loadedBundle(run.out), fs::canonical(SOLENNE_TEST_BUNDLE).string()) << run.out;
}

// A copy of the tool away from any bundle never falls back on the build that
// made it: every command that loads the plug-in says where it looked and how to
// name the bundle, in one line.
TEST(PluginSearch, NothingFoundNamesThePlacesAndSuggestsPlugin) {
    if (systemHasBundle()) GTEST_SKIP() << "a Solenne.vst3 is installed for the whole system";
    ScratchFolder scratch;
    const fs::path& root = scratch.root();
    const fs::path tool = root / "prefix/bin/solenne";
    placeTool(tool);
    fs::create_directories(root / "home");
    const fs::path wav = root / "out.wav";
    for (const std::string& args : {std::string("info"), "ir " + quoted(wav.string()) + " --length 1"}) {
        SCOPED_TRACE(args);
        const ToolRun run = runTool(tool, args, root / "home", (root / "plugins").string());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.empty()) << run.out;
        for (const fs::path& place :
             {root / "prefix/bin", root / "prefix", root / "prefix/lib/vst3", root / "plugins",
              root / "home/.vst3", fs::path("/usr/lib/vst3"), fs::path("/usr/local/lib/vst3")})
            EXPECT_NE(run.err.find(place.string()), std::string::npos) << place << "\n" << run.err;
        EXPECT_NE(run.err.find("--plugin PATH/Solenne.vst3"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(fs::path(SOLENNE_TEST_BUNDLE).parent_path().string()), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_FALSE(fs::exists(wav));
    }
}

// A bundle the search found but could not load names itself and the way to
// load another.
TEST(PluginSearch, AFoundBundleThatFailsToLoadSaysSo) {
    ScratchFolder scratch;
    const fs::path& root = scratch.root();
    const fs::path tool = root / "prefix/bin/solenne";
    placeTool(tool);
    const fs::path module = root / "home/.vst3/Solenne.vst3/Contents/x86_64-linux/Solenne.so";
    fs::create_directories(module.parent_path());
    std::ofstream(module) << "not a library";
    const ToolRun run = runTool(tool, "info", root / "home", "");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("cannot load plug-in '" + (root / "home/.vst3/Solenne.vst3").string() + "'"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--plugin PATH/Solenne.vst3 loads another"), std::string::npos) << run.err;
}
