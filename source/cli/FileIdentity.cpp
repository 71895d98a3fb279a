/*
 * Compares paths through the filesystem when both can be looked up, and by folder and last
 * component when neither can. The text helpers only split paths; the final decision on a folder is
 * again by inode where possible.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace solenne_cli {
namespace {

bool sameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of a path (see folderOf) and its last component.
void split(const std::string& path, std::string& folder, std::string& name) {
    // Without the trim, "out/" would yield an empty name; trimmed, it splits into "." and "out".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    folder = folderOf(trimmed);
    // With no slash, npos + 1 wraps to 0 and the whole text is the name.
    name = trimmed.substr(trimmed.find_last_of('/') + 1);
}

}  // namespace

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {};
    struct stat sb {};
    // stat follows symbolic links, and any failure counts as not existing.
    const bool aExists = ::stat(a.c_str(), &sa) == 0;
    const bool bExists = ::stat(b.c_str(), &sb) == 0;
    if (aExists && bExists) return sameInode(sa, sb);
    if (aExists != bExists) return false;

    // Neither exists yet: the same name in the same folder.
    std::string folderA, nameA, folderB, nameB;
    split(a, folderA, nameA);
    split(b, folderB, nameB);
    if (nameA != nameB) return false;
    struct stat da {};
    struct stat db {};
    // If either folder cannot be looked up, only identical folder text counts as a match.
    if (::stat(folderA.c_str(), &da) != 0 || ::stat(folderB.c_str(), &db) != 0) return folderA == folderB;
    return sameInode(da, db);
}

}  // namespace solenne_cli
