// The module as a host loads it: exports, the factory and its class records.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "host/Module.h"
#include "host/Strings.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;

namespace {

// Opens the built plug-in through the host library and checks what a host meets before any audio
// runs: the exported entry points, the factory's reference counting, its class records and its
// refusals. Tests on the fixture start from a module opened in SetUp, while the ModuleOpen tests
// call open themselves to cover bad paths and the bare library file. The entry and exit tests move
// a count that opening has already raised to 1, so they have to leave it at 1 for the close that
// follows.
const char* const kProcessorId = "3E91C6B55D07A2F8C4A81B6000000001";
const char* const kControllerId = "3E91C6B55D07A2F8C4A81B6100000002";

class ModuleFactory : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use `module` without
    // checking it for null.
    void SetUp() override {
        std::string error;
        module = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error);
        ASSERT_TRUE(module) << error;
    }
    std::unique_ptr<vsthost::Module> module;
};

// Reads a fixed-size char field up to its terminator, or all n bytes if it has none, so a
// completely filled field is not read past its end.
std::string text8(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

#ifdef _WIN32
TEST_F(ModuleFactory, ExportsTheWindowsEntryPoints) {
    EXPECT_EQ(module->moduleEntry(), nullptr);
    EXPECT_EQ(module->moduleExit(), nullptr);
    EXPECT_NE(module->initDll(), nullptr);
    EXPECT_NE(module->exitDll(), nullptr);
}
#else
TEST_F(ModuleFactory, ExportsTheLinuxAndWindowsStyleEntryPoints) {
    EXPECT_NE(module->moduleEntry(), nullptr);
    EXPECT_NE(module->moduleExit(), nullptr);
    // The Windows-style pair has to exist here too, because EntryAndExitShareOneCount calls both
    // pairs.
    EXPECT_NE(module->initDll(), nullptr);
    EXPECT_NE(module->exitDll(), nullptr);
}
#endif

TEST_F(ModuleFactory, RepeatedRequestsReturnOneFactoryWithItsCountRaised) {
    // Borrowed from the module: this test releases only the references it adds itself.
    IPluginFactory* held = module->factory();
    // addRef returns the new count, so subtracting 1 gives the count before the probe. If it
    // returns 3, `before` is 2; the request then makes it 3, the second probe returns 4 and
    // `after` is 3. Each probe is released at once, or it would be counted as part of the request.
    const uint32 before = held->addRef() - 1;
    held->release();

    IPluginFactory* again = module->getPluginFactory()();
    EXPECT_EQ(again, held);
    const uint32 after = held->addRef() - 1;
    held->release();
    EXPECT_EQ(after, before + 1);
    // Gives back the reference that the getPluginFactory call added.
    again->release();
}

TEST_F(ModuleFactory, FactoryRecordNamesTheVendorWithUnicodeClasses) {
    PFactoryInfo info;
    ASSERT_EQ(module->factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tamsk");
    EXPECT_GT(strnlen(info.url, sizeof info.url), 0u);
    EXPECT_NE(std::strchr(info.email, '@'), nullptr);
    // Compared for equality, not as a bit test, so an additional flag fails as well.
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
}

TEST_F(ModuleFactory, ListsProcessorThenControllerWithEveryField) {
    IPluginFactory* factory = module->factory();
    ASSERT_EQ(factory->countClasses(), 2);
    // FUnknownPtr queries the interface and stays null if the factory lacks it, hence the
    // assertions before either pointer is used.
    FUnknownPtr<IPluginFactory2> f2(factory);
    FUnknownPtr<IPluginFactory3> f3(factory);
    ASSERT_TRUE(f2);
    ASSERT_TRUE(f3);

    struct Expected {
        const char* id;
        const char* category;
        const char* name;
        uint32 flags;
        const char* subCategories;
    };
    // The row number is also the class index passed to the factory, so the order of the rows is
    // part of the check.
    const Expected expected[2] = {
        {kProcessorId, "Audio Module Class", "Solenne", 1, "Fx|Reverb"},
        {kControllerId, "Component Controller Class", "SolenneController", 0, ""},
    };
    for (int32 i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);

        PClassInfo c1;
        ASSERT_EQ(factory->getClassInfo(i, &c1), kResultOk);
        EXPECT_EQ(vsthost::uidToString(c1.cid), e.id);
        EXPECT_EQ(c1.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(c1.category, e.category);
        EXPECT_STREQ(c1.name, e.name);

        PClassInfo2 c2;
        ASSERT_EQ(f2->getClassInfo2(i, &c2), kResultOk);
        EXPECT_EQ(vsthost::uidToString(c2.cid), e.id);
        EXPECT_EQ(c2.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(text8(c2.category, sizeof c2.category), e.category);
        EXPECT_EQ(text8(c2.name, sizeof c2.name), e.name);
        EXPECT_EQ(c2.classFlags, e.flags);
        EXPECT_EQ(text8(c2.subCategories, sizeof c2.subCategories), e.subCategories);
        EXPECT_EQ(text8(c2.vendor, sizeof c2.vendor), "");
        EXPECT_EQ(text8(c2.version, sizeof c2.version), "1.2.0");
        EXPECT_EQ(text8(c2.sdkVersion, sizeof c2.sdkVersion), "VST 3.8.1");

        // In this record name, vendor, version and sdkVersion are UTF-16, while category and
        // subCategories remain 8-bit. The sizes given to toUtf8 count characters; sizeof would
        // count bytes, twice as many.
        PClassInfoW w;
        ASSERT_EQ(f3->getClassInfoUnicode(i, &w), kResultOk);
        EXPECT_EQ(vsthost::uidToString(w.cid), e.id);
        EXPECT_EQ(w.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(text8(w.category, sizeof w.category), e.category);
        EXPECT_EQ(vsthost::toUtf8(w.name, PClassInfo::kNameSize), e.name);
        EXPECT_EQ(w.classFlags, e.flags);
        EXPECT_EQ(text8(w.subCategories, sizeof w.subCategories), e.subCategories);
        EXPECT_EQ(vsthost::toUtf8(w.vendor, PClassInfoW::kVendorSize), "");
        EXPECT_EQ(vsthost::toUtf8(w.version, PClassInfoW::kVersionSize), "1.2.0");
        EXPECT_EQ(vsthost::toUtf8(w.sdkVersion, PClassInfoW::kVersionSize), "VST 3.8.1");
    }
    PClassInfo beyond;
    // With two classes the valid indices are 0 and 1, so 2 is the first one past the end, and -1
    // covers the lower bound.
    EXPECT_NE(factory->getClassInfo(2, &beyond), kResultOk);
    EXPECT_NE(factory->getClassInfo(-1, &beyond), kResultOk);
}

TEST_F(ModuleFactory, UnknownClassIdCreatesNothing) {
    TUID unknown;
    ASSERT_TRUE(vsthost::uidFromString("00112233445566778899AABBCCDDEEFF", unknown));
    // Starts as a non-null marker, never dereferenced, so the null seen afterwards proves that
    // createInstance cleared it.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_NE(module->factory()->createInstance(unknown, Vst::IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(ModuleFactory, HostContextIsAccepted) {
    FUnknownPtr<IPluginFactory3> f3(module->factory());
    ASSERT_TRUE(f3);
    EXPECT_EQ(f3->setHostContext(nullptr), kResultOk);
}

// ModuleEntry (called once by the host library on open), InitDll, ExitDll and
// ModuleExit share one count; an exit below zero answers false.
#ifdef _WIN32
TEST_F(ModuleFactory, InitAndExitCount) {
    EXPECT_TRUE(module->initDll()());   // 2
    EXPECT_TRUE(module->exitDll()());   // 1
    EXPECT_TRUE(module->exitDll()());   // 0: shutdown
    EXPECT_FALSE(module->exitDll()());  // -1
    // Answers true although the count only climbs from -1 to 0; one more entry is needed to reach
    // 1.
    EXPECT_TRUE(module->initDll()());   // 0
    EXPECT_TRUE(module->initDll()());   // 1: start-up again, balanced by the module's close
}
#else
TEST_F(ModuleFactory, EntryAndExitShareOneCount) {
    EXPECT_TRUE(module->initDll()());             // 2
    EXPECT_TRUE(module->initDll()());             // 3
    EXPECT_TRUE(module->exitDll()());             // 2
    EXPECT_TRUE(module->moduleExit()());          // 1
    EXPECT_TRUE(module->exitDll()());             // 0: shutdown
    EXPECT_FALSE(module->exitDll()());            // -1
    // Exits below zero still count, so three entries are needed to get from -2 back to 1.
    EXPECT_FALSE(module->moduleExit()());         // -2
    EXPECT_TRUE(module->initDll()());             // -1
    EXPECT_TRUE(module->moduleEntry()(nullptr));  // 0
    EXPECT_TRUE(module->initDll()());             // 1: start-up again, balanced by the module's close
}
#endif

TEST(ModuleOpen, ReportsWhyAPathIsNotAModule) {
    // The table below keeps a pointer into this string, so it must outlive the loop.
    const std::string garbage = testing::TempDir() + "garbage.so";
    {
        // The inner scope closes the stream, so the whole file is on disk before open reads it.
        std::ofstream out(garbage, std::ios::binary);
        out << std::string(4096, 'x');
    }
    struct Case {
        const char* path;
        const char* reason;
    };
    // The cases fail at successive stages: nothing at the path, a directory that is no bundle, and
    // an existing file that the system loader rejects.
    const Case cases[] = {
        {"/nonexistent/Nothing.vst3", "no such file"},
        {"/tmp", "not a VST3 bundle"},
#ifdef _WIN32
        {garbage.c_str(), "cannot load the library"},
#else
        {garbage.c_str(), "invalid ELF header"},
#endif
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text from an earlier failure cannot satisfy the search.
        std::string error;
        EXPECT_EQ(vsthost::Module::open(c.path, error), nullptr) << c.path;
        // Searches for a part of the message, as the loader's own wording may surround the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
}

// Here open gets the library inside the bundle instead of the bundle directory, and must still
// list both classes.
TEST(ModuleOpen, OpensTheModuleFileDirectly) {
    std::string error;
    auto module =
#ifdef _WIN32
        vsthost::Module::open(std::string(SOLENNE_TEST_BUNDLE) + "/Contents/x86_64-win/Solenne.vst3", error);
#else
        vsthost::Module::open(std::string(SOLENNE_TEST_BUNDLE) + "/Contents/x86_64-linux/Solenne.so", error);
#endif
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->classes().size(), 2u);
}

}  // namespace
