#pragma once
// Whether two paths name one file, so that a command can refuse to write an
// output over its input or over another of its outputs; and the folder a
// path names its file in.

#include <string>

namespace solenne_cli {

/// True when `a` and `b` are the same file: for files that exist, the same
/// device and inode (so "./x.wav", a symbolic link to x.wav and a hard link
/// to it all count as x.wav); for files that do not exist yet, the same name
/// in the same folder (the same new file would be written twice). A path
/// that exists is never the same file as one that does not. Empty paths are
/// never the same file as anything.
bool sameFile(const std::string& a, const std::string& b);

/// The folder holding `path`, by its text alone: "." for a bare name, "/"
/// for a name at the root.
std::string folderOf(const std::string& path);

}  // namespace solenne_cli
