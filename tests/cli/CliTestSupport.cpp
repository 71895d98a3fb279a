/*
 * Runs the tool through the shell with both output streams redirected into a fresh scratch folder,
 * then reads them back and removes the folder.
 */
#include "CliTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

CliResult runCli(const std::string& args) {
    char dir[] = "/tmp/solenne-cli-XXXXXX";
    CliResult result;
    // Without a folder nothing runs, and the caller sees the default exit code of -1.
    if (!mkdtemp(dir)) return result;
    const std::string out = std::string(dir) + "/out", err = std::string(dir) + "/err";
    const std::string command = std::string("'") + SOLENNE_CLI + "' " + args + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(out);
    result.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    // rmdir only removes an empty folder, so both files go first.
    rmdir(dir);
    return result;
}
