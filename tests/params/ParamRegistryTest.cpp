// The registry: a copy of the table in order, with lookup by id.

#include <gtest/gtest.h>

#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"

using namespace quorelle;
using namespace quorelle::solenne;

// Checks the registry's lookups first and then the parameter table it is built from. A
// ParamRegistry takes rows and a count; at() goes by position, while indexOf() and find() go by
// id. In the real table both give the same answer because id i sits at position i, so small
// hand-made tables are used to tell them apart. The table tests spell the rows out in full, so a
// changed range, default or list has to be changed here as well.
TEST(ParamRegistry, KeepsTableOrderAndFindsEveryId) {
    const ParamRegistry registry(getParamDescriptors(), kNumParams);
    ASSERT_EQ(registry.size(), kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(registry.at(i).id, static_cast<uint32_t>(i));
        EXPECT_EQ(registry.indexOf(static_cast<uint32_t>(i)), i);
        ASSERT_NE(registry.find(static_cast<uint32_t>(i)), nullptr);
        EXPECT_STREQ(registry.find(static_cast<uint32_t>(i))->name, getParamDescriptors()[i].name);
    }
}

// A miss is -1 from indexOf() and null from find(), so callers have to test before using either.
TEST(ParamRegistry, UnknownIdIsNotFound) {
    const ParamRegistry registry(getParamDescriptors(), kNumParams);
    // 17 is a value the processor reports, not a row.
    for (uint32_t id : {17u, 99u, 0x7fff0000u, 0xffffffffu}) {
        // 0xffffffff has the same bits as -1, so it would expose a lookup that confuses an id with
        // its not-found result.
        EXPECT_EQ(registry.indexOf(id), -1) << id;
        EXPECT_EQ(registry.find(id), nullptr) << id;
    }
}

// Ids run 5, 6, 5: looking up 5 gives position 2, and the first row stays reachable only through
// at(0).
TEST(ParamRegistry, DuplicateIdLooksUpTheLaterRowAndKeepsBoth) {
    const ParamDescriptor rows[3] = {
        ParamDescriptor(5, "first", "", 0, 1, 0, kLinear, 0, nullptr),
        ParamDescriptor(6, "other", "", 0, 1, 0, kLinear, 0, nullptr),
        ParamDescriptor(5, "second", "", 0, 1, 0, kLinear, 0, nullptr),
    };
    const ParamRegistry registry(rows, 3);
    EXPECT_EQ(registry.size(), 3);
    EXPECT_EQ(registry.indexOf(5), 2);
    EXPECT_STREQ(registry.find(5)->name, "second");
    EXPECT_STREQ(registry.at(0).name, "first");
}

TEST(ParamRegistry, CopiesTheRowsItWasGiven) {
    ParamDescriptor rows[1] = {ParamDescriptor(1, "a", "ms", 0, 10, 5, kLinear, 0, nullptr)};
    const ParamRegistry registry(rows, 1);
    // Changing the source after construction must not show through, so the caller's array need not
    // outlive the registry.
    rows[0].maxValue = 99;
    EXPECT_EQ(registry.at(0).maxValue, 10);
}

TEST(ParameterTable, RowsHoldTheirTitlesUnitsRangesAndLists) {
    struct Expected {
        const char* name;
        const char* units;
        double min, max, def;
        int32_t kind, listCount;
        // Rows that leave this out have no end that means off.
        int32_t offEnd = kNoOffEnd;
    };
    // For rows with a list, the count is the number of whole steps in the range: 0 to 9 needs 10
    // strings, 0 to 12 needs 13.
    const Expected expected[kNumParams] = {
        {"PreDelay", "ms", 0, 1000, 25, kLinear, 0},
        {"Diffusion", "%", 0, 100, 75, kLinear, 0},
        {"Brightness", "Hz", 20, 20000, 10000, kLogarithmic, 0},
        {"ReverbTime", "s", 0.1, 20, 9.7, kLogarithmic, 0},
        {"Early/Late", "%", 0, 100, 40, kLinear, 0},
        {"MasterMix", "%", 0, 100, 60, kLinear, 0},
        {"Room Size", "", 0, 9, 9, kStepped, 10},
        {"Early Reflection Spread", "", 0, 10, 1, kStepped, 11},
        {"Output Level L", "dB", -18, 18, 0, kLinear, 0},
        {"Output Level R", "dB", -18, 18, 0, kLinear, 0},
        {"Low Cut", "Hz", 20, 1000, 20, kLogarithmic, 0, kOffAtMin},
        {"High Cut", "Hz", 1000, 20000, 20000, kLogarithmic, 0, kOffAtMax},
        {"Width", "%", 0, 200, 100, kLinear, 0},
        {"Modulation", "%", 0, 100, 0, kLinear, 0, kOffAtMin},
        {"Freeze", "", 0, 1, 0, kToggle, 0},
        {"Ducking", "dB", 0, 24, 0, kLinear, 0, kOffAtMin},
        {"PreDelay Sync", "", 0, 12, 0, kStepped, 13},
    };
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamDescriptor& r = getParamDescriptors()[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(r.id, static_cast<uint32_t>(i));
        EXPECT_STREQ(r.name, e.name);
        // A row without a unit holds an empty string, not null, so units can be printed without a
        // check.
        ASSERT_NE(r.units, nullptr);
        EXPECT_STREQ(r.units, e.units);
        EXPECT_EQ(r.minValue, e.min);
        EXPECT_EQ(r.maxValue, e.max);
        EXPECT_EQ(r.defaultValue, e.def);
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.listCount, e.listCount);
        EXPECT_EQ(r.offEnd, e.offEnd);
        EXPECT_EQ(r.flags, 0);
        // The pointer and the count must agree. A toggle may have neither, as Freeze shows.
        EXPECT_EQ(r.listStrings != nullptr, e.listCount > 0);
    }
    const ParamDescriptor& room = getParamDescriptors()[kRoomSize];
    EXPECT_STREQ(room.listStrings[0], "Small Closet");
    EXPECT_STREQ(room.listStrings[5], "Small Hall");
    EXPECT_STREQ(room.listStrings[9], "Large Cathedral");
    const ParamDescriptor& spread = getParamDescriptors()[kErSpread];
    EXPECT_STREQ(spread.listStrings[0], "Auto");
    EXPECT_STREQ(spread.listStrings[1], "30 ms");
    EXPECT_STREQ(spread.listStrings[10], "120 ms");
    // Each sync entry's note length in quarter notes, "Off" none.
    const ParamDescriptor& sync = getParamDescriptors()[kPreDelaySync];
    // An entry ending in T lasts two thirds of the plain one and an entry ending in D one and a
    // half times: 1/8 is 0.5, 1/8T is 1/3 and 1/8D is 0.75.
    const struct {
        const char* name;
        double quarters;
    } notes[] = {{"Off", 0.0},   {"1/64", 1.0 / 16}, {"1/32", 1.0 / 8}, {"1/16T", 1.0 / 6},
                 {"1/16", 0.25}, {"1/16D", 0.375},   {"1/8T", 1.0 / 3}, {"1/8", 0.5},
                 {"1/8D", 0.75}, {"1/4T", 2.0 / 3},  {"1/4", 1.0},      {"1/4D", 1.5},
                 {"1/2", 2.0}};
    for (int32_t i = 0; i < kNumSyncEntries; ++i) {
        EXPECT_STREQ(sync.listStrings[i], notes[i].name);
        EXPECT_DOUBLE_EQ(syncNoteQuarters(i), notes[i].quarters) << notes[i].name;
    }
    // Indices just outside the list at either end give 0, the same as "Off", instead of reading
    // past the table.
    EXPECT_EQ(syncNoteQuarters(-1), 0.0);
    EXPECT_EQ(syncNoteQuarters(kNumSyncEntries), 0.0);
    // The reported pre-delay: read-only to hosts, in the PreDelay's range and unit.
    const ParamDescriptor& inUse = getPreDelayInUseDescriptor();
    EXPECT_EQ(inUse.id, static_cast<uint32_t>(kPreDelayInUse));
    EXPECT_STREQ(inUse.units, "ms");
    EXPECT_EQ(inUse.minValue, 0.0);
    EXPECT_EQ(inUse.maxValue, 1000.0);
    // This descriptor comes from its own getter and carries flags, where the table's rows have
    // none.
    EXPECT_EQ(inUse.flags, kReportedValueFlags);
}

// A default-constructed row has empty strings for name and units but a null list.
TEST(ParamDescriptor, DefaultRowIsEmptyLinearZeroToOne) {
    const ParamDescriptor r;
    EXPECT_EQ(r.id, 0u);
    EXPECT_STREQ(r.name, "");
    EXPECT_STREQ(r.units, "");
    EXPECT_EQ(r.minValue, 0.0);
    EXPECT_EQ(r.maxValue, 1.0);
    EXPECT_EQ(r.defaultValue, 0.0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.listCount, 0);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.listStrings, nullptr);
    EXPECT_EQ(r.offEnd, kNoOffEnd);
    // The end that means off is an optional last constructor argument; the nine-argument form
    // leaves it unset.
    EXPECT_EQ(ParamDescriptor(0, "x", "", 0, 1, 0, kLinear, 0, nullptr).offEnd, kNoOffEnd);
}
