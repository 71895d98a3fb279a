/*
 * Ranks names by how few single-character edits separate them from a typed word: closestNames
 * sorts list positions by editDistance, which works through its table in one reused row.
 */
#include "Suggest.h"

#include <algorithm>

namespace solenne_cli {

size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            // diagonal holds the previous row's value at j - 1, which row[j - 1] has already lost.
            // "ab" to "b" gives rows 0 1, 1 1, 2 1, so the distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& names,
                                      size_t count) {
    std::vector<size_t> order(names.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return editDistance(names[a], word) < editDistance(names[b], word);
    });
    std::vector<std::string> out;
    for (size_t k = 0; k < std::min(count, order.size()); ++k) out.push_back(names[order[k]]);
    return out;
}

}  // namespace solenne_cli
