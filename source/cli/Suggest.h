#pragma once
// The names closest to a mistyped one, for "did you mean" suggestions.

#include <cstddef>
#include <string>
#include <vector>

namespace solenne_cli {

/// Edits (insertions, deletions, substitutions) that turn `a` into `b`.
size_t editDistance(const std::string& a, const std::string& b);

/// Up to `count` of `names`, closest to `word` first (ties in list order).
std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& names,
                                      size_t count);

}  // namespace solenne_cli
