// Linked into every test program that drives the plug-in through the host
// library: a call the plug-in makes back into the host where a real host
// would hang or refuse it fails the test during which it was made.

#include <gtest/gtest.h>

#include <string>

#include "host/HostCalls.h"

namespace {

void failTheTest(const std::string& what) { ADD_FAILURE() << what; }

const bool strict = [] {
    vsthost::setViolationReporter(&failTheTest);
    return true;
}();

}  // namespace
