// The LV2 UI's parameter host: which port a parameter's edits go to and in
// which unit, how reported port values come back, and that nothing reaches
// the host from inside a call of the host's.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lv2_ui/PortParameters.h"
#include "params/SolenneParams.h"

using quorelle::lv2ui::PortParameters;
namespace solenne = quorelle::solenne;

namespace {

struct Sent {
    std::string what;  ///< "write", "touch", "release"
    uint32_t port;
    float value;
};

struct RecordingHost {
    std::vector<Sent> sent;
    LV2UI_Touch touch{
        this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
            static_cast<RecordingHost*>(h)->sent.push_back({grabbed ? "touch" : "release", port, 0});
        }};
    static void write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(format, 0u);
        static_cast<RecordingHost*>(c)->sent.push_back({"write", port, *static_cast<const float*>(buffer)});
    }
};

class PortParametersTest : public ::testing::Test {
protected:
    quorelle::ParamRegistry registry{solenne::getParamDescriptors(), solenne::kNumParams};
    quorelle::ParamRegistry reported{&solenne::getPreDelayInUseDescriptor(), 1};
    RecordingHost host;
    PortParameters ports{registry, &RecordingHost::write, &host, &host.touch, &reported};
};

// The first ten parameters are at ports 4 to 13, the ones added since from 15 on.
TEST_F(PortParametersTest, EditsWritePlainValuesToTheParametersPort) {
    struct Case {
        int32_t id;
        double normalized;
        uint32_t port;
        float plain;
    };
    const Case cases[] = {
        {solenne::kPreDelay, 0.5, 4, 500.0f},   // ms
        {solenne::kDiffusion, 0.25, 5, 25.0f},  // %
        {solenne::kBrightness, 0.0, 6, 20.0f},  // Hz, logarithmic
        {solenne::kBrightness, 1.0, 6, 20000.0f},
        {solenne::kReverbTime, 0.5, 7, std::sqrt(0.1f * 20.0f)},  // s, the geometric middle
        {solenne::kRoomSize, 5.0 / 9.0, 10, 5.0f},                // an index
        {solenne::kErSpread, 1.0, 11, 10.0f},
        {solenne::kOutputLevelL, 0.0, 12, -18.0f},  // dB
        {solenne::kOutputLevelR, 0.75, 13, 9.0f},
        {solenne::kMasterMix, 1.5, 9, 100.0f},  // beyond the range: clamped
        {solenne::kLowCut, 0.0, 15, 20.0f},     // after the notification output
        {solenne::kHighCut, 0.5, 16, std::sqrt(1000.0f * 20000.0f)},
        {solenne::kStereoWidth, 0.75, 17, 150.0f},
        {solenne::kModulation, 1.0, 18, 100.0f},
        {solenne::kFreeze, 1.0, 19, 1.0f},               // a toggle: 0 or 1
        {solenne::kDucking, 0.5, 20, 12.0f},             // dB
        {solenne::kPreDelaySync, 7.0 / 12.0, 21, 7.0f},  // an index: 1/8
    };
    for (const Case& c : cases) {
        host.sent.clear();
        ports.performEdit(c.id, c.normalized);
        ASSERT_EQ(host.sent.size(), 1u) << c.id;
        EXPECT_EQ(host.sent[0].what, "write");
        EXPECT_EQ(host.sent[0].port, c.port) << c.id;
        EXPECT_NEAR(host.sent[0].value, c.plain, std::fabs(c.plain) * 1e-5 + 1e-5) << c.id;
        EXPECT_NEAR(ports.normalized(c.id), std::min(c.normalized, 1.0), 1e-9)
            << "the edit is the local value";
    }
}

TEST_F(PortParametersTest, ReportedPortValuesBecomeTheParametersValuesAndOtherPortsAreIgnored) {
    ports.portEvent(4, 250.0f);    // PreDelay, ms
    ports.portEvent(7, 20.0f);     // ReverbTime at its top
    ports.portEvent(10, 3.0f);     // Room Size, index 3 of 0..9
    ports.portEvent(13, -9.0f);    // Output Level R
    ports.portEvent(15, 1000.0f);  // Low Cut at its top
    ports.portEvent(16, 1000.0f);  // High Cut at its bottom
    ports.portEvent(17, 50.0f);    // Width
    ports.portEvent(18, 25.0f);    // Modulation
    ports.portEvent(19, 1.0f);     // Freeze on
    ports.portEvent(20, 6.0f);     // Ducking
    ports.portEvent(21, 12.0f);    // PreDelay Sync, the last entry (1/2)
    EXPECT_NEAR(ports.normalized(solenne::kPreDelay), 0.25, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kReverbTime), 1.0, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kRoomSize), 3.0 / 9.0, 1e-9);
    EXPECT_NEAR(ports.normalized(solenne::kOutputLevelR), 0.25, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kLowCut), 1.0, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kHighCut), 0.0, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kStereoWidth), 0.25, 1e-6);
    EXPECT_NEAR(ports.normalized(solenne::kModulation), 0.25, 1e-6);
    EXPECT_EQ(ports.normalized(solenne::kFreeze), 1.0);
    EXPECT_NEAR(ports.normalized(solenne::kDucking), 0.25, 1e-6);
    EXPECT_EQ(ports.normalized(solenne::kPreDelaySync), 1.0);

    // The audio ports, the notification output, the time input, a port past
    // the last and a value that is no number change nothing.
    const std::vector<double> before = [&] {
        std::vector<double> v;
        for (int32_t id = 0; id < solenne::kNumParams; ++id) v.push_back(ports.normalized(id));
        return v;
    }();
    for (uint32_t port : {0u, 1u, 2u, 3u, 14u, 22u, 24u, 100u}) ports.portEvent(port, 1.0f);
    ports.portEvent(5, std::nanf(""));
    for (int32_t id = 0; id < solenne::kNumParams; ++id) EXPECT_EQ(ports.normalized(id), before[id]) << id;
    EXPECT_TRUE(host.sent.empty()) << "reports are not echoed";
}

// The pre-delay in use comes from the plug-in's control output (23): the
// host's reports set it, and nothing the editor does writes it.
TEST_F(PortParametersTest, ThePreDelayInUseIsReadFromItsOutputAndNeverWritten) {
    const int32_t id = solenne::kPreDelayInUse;
    EXPECT_FALSE(ports.has(id)) << "no parameter of the table";
    ASSERT_TRUE(ports.reportedRow(id));
    EXPECT_NEAR(ports.normalized(id), 0.025, 1e-9) << "until reported: the PreDelay default, 25 ms";
    ports.portEvent(23, 1000.0f / 3.0f);
    EXPECT_NEAR(ports.normalized(id), 1.0 / 3.0, 1e-6);
    EXPECT_EQ(ports.text(id, ports.normalized(id)), "333.3 ms");
    ports.portEvent(23, std::nanf(""));
    EXPECT_NEAR(ports.normalized(id), 1.0 / 3.0, 1e-6) << "no number: ignored";
    EXPECT_NEAR(ports.normalized(solenne::kPreDelay), 0.025, 1e-9) << "PreDelay keeps its own value";

    ports.beginEdit(id);
    ports.performEdit(id, 0.9);
    ports.endEdit(id);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_NEAR(ports.normalized(id), 1.0 / 3.0, 1e-6);
}

TEST_F(PortParametersTest, ADefaultStandsUntilTheHostReportsTheValue) {
    EXPECT_NEAR(ports.normalized(solenne::kMasterMix), 0.6, 1e-9);
    EXPECT_NEAR(ports.normalized(solenne::kOutputLevelL), 0.5, 1e-9);
}

// The host reports back what a drag sends, later: an old value must not pull
// the control back while the user still holds it.
TEST_F(PortParametersTest, ReportsDuringTheUsersGestureAreIgnored) {
    ports.beginEdit(solenne::kMasterMix);
    ports.performEdit(solenne::kMasterMix, 0.9);
    ports.portEvent(9, 30.0f);
    EXPECT_NEAR(ports.normalized(solenne::kMasterMix), 0.9, 1e-9);
    ports.endEdit(solenne::kMasterMix);
    ports.portEvent(9, 30.0f);
    EXPECT_NEAR(ports.normalized(solenne::kMasterMix), 0.3, 1e-6);
}

TEST_F(PortParametersTest, WhatHappensInsideAHostCallWaitsForTheNextTurnInOrder) {
    {
        const PortParameters::HostCall call(ports);
        ports.beginEdit(solenne::kDiffusion);
        ports.performEdit(solenne::kDiffusion, 0.5);
        ports.endEdit(solenne::kDiffusion);
        EXPECT_TRUE(host.sent.empty());
    }
    // An edit of the UI's own goes out after what waited.
    ports.performEdit(solenne::kPreDelay, 0.1);
    ASSERT_EQ(host.sent.size(), 4u);
    EXPECT_EQ(host.sent[0].what, "touch");
    EXPECT_EQ(host.sent[1].what, "write");
    EXPECT_EQ(host.sent[1].value, 50.0f);
    EXPECT_EQ(host.sent[2].what, "release");
    EXPECT_EQ(host.sent[3].port, 4u);

    host.sent.clear();
    {
        const PortParameters::HostCall call(ports);
        ports.performEdit(solenne::kDiffusion, 0.7);
    }
    ports.dropDeferred();
    ports.sendDeferred();
    EXPECT_TRUE(host.sent.empty()) << "a UI that goes away drops what waited";
}

TEST(PortParametersWithoutTouch, EditsStillReachThePorts) {
    quorelle::ParamRegistry registry{solenne::getParamDescriptors(), solenne::kNumParams};
    RecordingHost host;
    PortParameters ports{registry, &RecordingHost::write, &host, nullptr};
    ports.beginEdit(solenne::kPreDelay);
    ports.performEdit(solenne::kPreDelay, 1.0);
    ports.endEdit(solenne::kPreDelay);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].port, 4u);
    EXPECT_EQ(host.sent[0].value, 1000.0f);
}

}  // namespace
