// The tool's own command line: version, the preset list, mistakes and their
// exit codes (0 done, 1 the command failed, 2 the command line is wrong).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace {

std::string plugin() { return std::string(" --plugin '") + SOLENNE_TEST_BUNDLE + "'"; }

TEST(CommandLine, AnswersWhatUsersTypeWithTheRightExitCode) {
    struct Case {
        std::string args;
        int exitCode;
        const char* out;  ///< expected in stdout, or empty
        const char* err;  ///< expected in stderr, or empty
        const char* notErr;
    };
    const Case cases[] = {
        {"--version", 0, "solenne 1.", "", ""},
        {"rendr in.wav out.wav", 2, "", "unknown command 'rendr'; did you mean 'render'?", ""},
        {"presset", 2, "", "did you mean 'presets'?", ""},
        {"presets" + plugin(), 0, " 6  [FP] Drum Room ", "", ""},
        {"presets" + plugin(), 0, "Small Room      0.900 s 10.00 ms", "", ""},
        {"info -o x.json" + plugin(), 2, "", "--output requires --moduleinfo", ""},
        {"render in.wav" + plugin(), 2, "", "OUT is required", ""},
        {"render --preset 14 in.wav out.wav" + plugin(), 1, "", "", "closest"},
        {"render --help", 0, "--tempo BPM", "", ""},
        {"ir --help", 0, "--tempo BPM", "", ""},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        if (*c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
        }
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        }
        if (*c.notErr) {
            EXPECT_EQ(r.err.find(c.notErr), std::string::npos) << c.args << "\n" << r.err;
        }
    }
}

// A value outside the range is clamped, as hosts clamp it, and the tool says
// so, with the number at an end shown as "Off"; "Off" itself is no clamping.
TEST(CommandLine, SaysWhenASettingIsClamped) {
    struct Case {
        std::string sets;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"--set 'ReverbTime=30 s' --set 'Low Cut=5 Hz' --set 'High Cut=30 kHz' --set Width=250",
         {"ReverbTime 30 s is above the maximum 20.00 s; using 20.00 s",
          "Low Cut 5 Hz is below the minimum 20.00 Hz; using Off",
          "High Cut 30 kHz is above the maximum 20000 Hz; using Off",
          "Width 250 is above the maximum 200.0 %; using 200.0 %"}},
        {"--set 'Low Cut=Off' --set 'high cut=off' --set Modulation=OFF --set Width=150 --set 'Low Cut=1 "
         "kHz'",
         {}},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli("ir /tmp/solenne-clamp-test.wav --length 0.5 " + c.sets + plugin());
        EXPECT_EQ(r.exitCode, 0) << c.sets << "\n" << r.err;
        for (const std::string& note : c.notes) EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
        if (c.notes.empty()) {
            EXPECT_EQ(r.err.find("is above"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("is below"), std::string::npos) << r.err;
        }
    }
    std::remove("/tmp/solenne-clamp-test.wav");
}

// --tempo takes a tempo a song can have: a plain decimal number above 0, up
// to 1000 BPM. Anything else is a mistake on the command line (exit 2) whose
// message names the option and the value, and nothing is written.
TEST(CommandLine, TempoTakesBeatsPerMinuteAboveZeroUpToAThousand) {
    struct Case {
        const char* value;
        bool good;
    };
    const Case cases[] = {
        {"90", true},   {"0.5", true},      {"1000", true}, {"1e3", true},  {"47.25", true},  {"0", false},
        {"-90", false}, {"1000.01", false}, {"1e4", false}, {"abc", false}, {"90bpm", false}, {"nan", false},
        {"inf", false}, {"0x5A", false},    {"", false},    {"9,5", false},
    };
    const std::string out = "/tmp/solenne-tempo-test.wav";
    for (const Case& c : cases) {
        const std::string tempo = std::string(" --tempo '") + c.value + "'";
        std::remove(out.c_str());
        const CliResult ir = runCli("ir " + out + " --length 0.1" + tempo + plugin());
        // The same option on render: its input is missing, so a good tempo
        // fails later, on reading the file.
        const CliResult render = runCli("render /nonexistent/in.wav " + out + tempo + plugin());
        if (c.good) {
            EXPECT_EQ(ir.exitCode, 0) << c.value << ": " << ir.err;
            EXPECT_EQ(render.exitCode, 1) << c.value << ": " << render.err;
            EXPECT_NE(render.err.find("in.wav"), std::string::npos) << c.value << ": " << render.err;
            continue;
        }
        for (const CliResult* r : {&ir, &render}) {
            EXPECT_EQ(r->exitCode, 2) << c.value << ": " << r->err;
            EXPECT_NE(r->err.find("--tempo"), std::string::npos) << c.value << ": " << r->err;
            EXPECT_NE(r->err.find(std::string("not '") + c.value + "'"), std::string::npos) << r->err;
            EXPECT_TRUE(r->out.empty()) << c.value << ": " << r->out;
        }
        std::ifstream written(out);
        EXPECT_FALSE(written.good()) << c.value << ": an output was written";
    }
    std::remove(out.c_str());
}

}  // namespace
