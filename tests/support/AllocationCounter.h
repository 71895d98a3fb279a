#pragma once
// Counts heap allocations made anywhere in the process (the plug-in module
// included) while a counting scope is open on the current thread.

#include <cstddef>

namespace alloccount {

/// Allocations counted since the scope opened.
class Scope {
public:
    Scope();
    ~Scope();
    std::size_t count() const;
};

}  // namespace alloccount
