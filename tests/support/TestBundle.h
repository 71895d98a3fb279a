#pragma once
// The built VST3 bundle the test program was configured with
// (SOLENNE_TEST_BUNDLE), loaded once for the whole program.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Module.h"

namespace testsupport {

inline const vsthost::Module& testBundle() {
    static std::unique_ptr<vsthost::Module> loaded = [] {
        std::string error;
        auto m = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error);
        if (!m) ADD_FAILURE() << "cannot load " << SOLENNE_TEST_BUNDLE << ": " << error;
        return m;
    }();
    return *loaded;
}

}  // namespace testsupport
