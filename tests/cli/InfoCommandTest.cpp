// `solenne info` as a user runs it.

#include <gtest/gtest.h>

#include "CliTestSupport.h"

// The path sits in single quotes because runCli passes its argument string through a shell, so a
// build folder with spaces still arrives as one argument.
TEST(InfoCommand, ShowsVendorClassesIdsCategoriesAndVersions) {
    const CliResult r = runCli(std::string("info --plugin '") + SOLENNE_TEST_BUNDLE + "'");
    // Stops the test here on failure: without a successful run every string below would be
    // reported missing, hiding the cause that stderr gives.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each search starts at the beginning of the output, so the order and placement of these
    // strings are free; only their exact spelling counts.
    for (const char* expected : {"Tamsk", "Solenne", "SolenneController", "3E91C6B55D07A2F8C4A81B6000000001",
                                 "3E91C6B55D07A2F8C4A81B6100000002", "Audio Module Class",
                                 "Component Controller Class", "Fx|Reverb", "1.2.0", "VST 3.8.1"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST(InfoCommand, ListsParametersWithRangesAndDefaultsAndThePresets) {
    const CliResult r = runCli(std::string("info --plugin '") + SOLENNE_TEST_BUNDLE + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The long rows include their padding, so a changed column width, unit, range or default
    // breaks them, and adding a parameter changes the count of 19. Adjacent literals join into one
    // string: the read-only row is a single expectation spread over three source lines. The number
    // 2147418112 is the parameter ID through which HostLibraryTest chooses presets.
    for (const char* expected : {"PreDelay",
                                 "0.000 ms .. 1000 ms",
                                 "25.00 ms",
                                 "Room Size",
                                 "Small Closet .. Large Cathedral",
                                 "Early Reflection Spread",
                                 "Auto .. 120 ms",
                                 "-18.000 dB .. 18.00 dB",
                                 "Parameters (19)",
                                 "Low Cut                   Hz     Off .. 1000 Hz                    Off",
                                 "High Cut                  Hz     1000 Hz .. Off                    Off",
                                 "Width                     %      0.000 % .. 200.0 %                100.0 %",
                                 "Modulation                %      Off .. 100.0 %                    Off",
                                 "Freeze                           Off .. On                         Off",
                                 "Ducking                   dB     Off .. 24.00 dB                   Off",
                                 "PreDelay Sync                    Off .. 1/2                        Off",
                                 "PreDelay in use           ms     0.000 ms .. 1000 ms               25.00 "
                                 "ms  (read-only: the plug-in "
                                 "reports it)",
                                 "2147418112",
                                 "Factory",
                                 "[FP] Ambience 1",
                                 "[FP] Plate Wanna-Be",
                                 "[FP] Wash"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST(InfoCommand, UnloadablePathGivesOneLineNamingPathAndReason) {
    const CliResult r = runCli("info --plugin /nonexistent/Missing.vst3");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("/nonexistent/Missing.vst3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
    // The first newline must also be the last character: "ab\n" gives 2 == 3 - 1, while a second
    // line would put the first newline earlier. Empty text would make both sides npos, so the two
    // searches above are what demand a message.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(InfoCommand, HelpListsTheCommand) {
    // No bundle is named, so help must succeed without --plugin.
    const CliResult r = runCli("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("info"), std::string::npos) << r.out;
}
