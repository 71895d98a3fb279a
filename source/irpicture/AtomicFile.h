#pragma once
// Every file the tool writes goes through here, so that a failed or
// interrupted write never leaves a half file or destroys an existing one.

#include <functional>
#include <string>

namespace solenne_cli {

/// Fills a file given its path; answers false with a reason on failure.
using FileWriter = std::function<bool(const std::string& path, std::string& reason)>;

/// Writes `path` through a new temporary file beside it (same folder, so the
/// rename stays on one file system): `write` fills the temporary, which is
/// then flushed to disk and renamed over `path`. On any failure the temporary
/// is removed, `path` stays as it was and `error` reads
/// "cannot write 'PATH': REASON".
bool writeFileAtomically(const std::string& path, const FileWriter& write, std::string& error);

}  // namespace solenne_cli
