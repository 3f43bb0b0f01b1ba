/*
 * Exercises Device against the process environment and a throwaway system root, checking where
 * each fact comes from and which source wins. ScopedEnv sets or clears one variable for a block
 * and puts the earlier value back when the block ends, so cases do not leak into one another.
 * FakeRoot builds an empty etc and zoneinfo tree in the test temp directory, and Device is pointed
 * at it instead of the real /. The last test swaps the device installed in Services and then
 * resets it to the default.
 */
#include <velotra/platform/Services/Device.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/utsname.h>

using namespace velotra::platform;

namespace {

// Sets (or unsets, with nullopt) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The earlier value is copied into a string now, because the pointer getenv returns may
        // not stay valid after the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A system root of our own: /etc and the zoneinfo database as a test lays them out.
class FakeRoot {
public:
    explicit FakeRoot(const std::string& name) : root_(velotra::testing::tempDirectory() / name) {
        // Clears whatever an earlier case or run left under the same name, so each FakeRoot starts
        // from an empty tree.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "etc");
        std::filesystem::create_directories(root_ / "usr/share/zoneinfo");
    }
    ~FakeRoot() {
        // The error_code overload keeps the destructor from throwing when the removal fails.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    void link(const std::string& relative, const std::string& target) {
        std::filesystem::create_symlink(target, root_ / relative);
    }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace

TEST(DeviceTest, TimeZoneComesFromTzThenLocaltimeLinkThenTimezoneFileThenUtc) {
    struct Case {
        const char* name;
        std::optional<std::string> tz;
        std::optional<std::string> localtimeTarget;
        std::optional<std::string> timezoneFile;
        std::string expected;
    };
    // Each case fills only some of the sources. For example, "CET-1CEST" is a POSIX rule rather
    // than a zone, so the localtime link decides, and "../../etc/passwd" is refused, so the
    // timezone file decides.
    const Case cases[] = {
        {"tz name", "Europe/Berlin", "/usr/share/zoneinfo/Asia/Seoul", {}, "Europe/Berlin"},
        {"tz with colon", ":Asia/Tokyo", {}, {}, "Asia/Tokyo"},
        {"tz path", "/usr/share/zoneinfo/America/Chicago", {}, {}, "America/Chicago"},
        {"tz posix rule", "CET-1CEST", "/usr/share/zoneinfo/Asia/Seoul", {}, "Asia/Seoul"},
        {"tz in database", "UCT", {}, {}, "UCT"},
        {"tz bad text", "../../etc/passwd", {}, "Europe/Paris\n", "Europe/Paris"},
        {"relative posix link", {}, "../usr/share/zoneinfo/posix/America/New_York", {}, "America/New_York"},
        {"link outside database", {}, "/tmp/zone", "Europe/Paris\n", "Europe/Paris"},
        {"timezone file", {}, {}, "  Australia/Sydney \n", "Australia/Sydney"},
        {"nothing", {}, {}, {}, "UTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoot root("tzroot");
        // Puts UCT into the fake zoneinfo database, which the "tz in database" case relies on.
        root.write("usr/share/zoneinfo/UCT", "TZif");
        // Link targets are stored as given, so the relative posix case must resolve from the etc
        // directory.
        if (c.localtimeTarget) root.link("etc/localtime", *c.localtimeTarget);
        if (c.timezoneFile) root.write("etc/timezone", *c.timezoneFile);
        ScopedEnv tz("TZ", c.tz);
        Device device(root.path());
        EXPECT_EQ(device.timeZoneName(), c.expected);
        EXPECT_EQ(device.timeZoneName(), c.expected);  // read afresh, same answer
    }
}

TEST(DeviceTest, ModelIdentifierPrefersSimulatorVariableThenUnameAndASetValue) {
    struct utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    Device device;
    {
        // With the variable cleared, the answer is uname's machine field.
        ScopedEnv sim("SIMULATOR_MODEL_IDENTIFIER", std::nullopt);
        EXPECT_EQ(device.modelIdentifier(), u.machine);
    }
    {
        ScopedEnv sim("SIMULATOR_MODEL_IDENTIFIER", "iPhone15,2");
        EXPECT_EQ(device.modelIdentifier(), "iPhone15,2");
        // A set value wins over the variable, and setting nullopt afterwards returns to the
        // variable.
        device.setModelIdentifier("Test9,9");
        EXPECT_EQ(device.modelIdentifier(), "Test9,9");
        device.setModelIdentifier(std::nullopt);
        EXPECT_EQ(device.modelIdentifier(), "iPhone15,2");
    }
}

TEST(DeviceTest, SystemVersionFromOsReleaseElseKernelRelease) {
    struct utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    FakeRoot root("osroot");
    Device device(root.path());
    // Neither os-release file exists yet, so the kernel release is the answer.
    EXPECT_EQ(device.systemVersion(), u.release);
    root.write("usr/lib/os-release", "NAME=\"Some Linux\"\nVERSION_ID=\"12.4\"\n");
    EXPECT_EQ(device.systemVersion(), "12.4");
    // Rewritten in place with the same size at once: read again, not remembered.
    root.write("usr/lib/os-release", "NAME=\"Some Linux\"\nVERSION_ID=\"12.5\"\n");
    EXPECT_EQ(device.systemVersion(), "12.5");
    // Once present, etc/os-release is used instead of usr/lib/os-release, and because it lacks
    // VERSION_ID the answer falls back to the kernel release.
    root.write("etc/os-release", "NAME=Rolling\n");  // the system's own file, without a version
    EXPECT_EQ(device.systemVersion(), u.release);
}

TEST(DeviceTest, LocaleLanguageAndPreferredLanguagesFollowTheEnvironment) {
    // The higher-priority variables are cleared so that LANG alone decides the locale.
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv messages("LC_MESSAGES", std::nullopt);
    ScopedEnv language("LANGUAGE", std::nullopt);
    Device device;
    {
        ScopedEnv lang("LANG", "de_DE.UTF-8@euro");
        EXPECT_EQ(device.localeIdentifier(), "de_DE");
        EXPECT_EQ(device.languageCode(), "de");
        EXPECT_EQ(device.preferredLanguages(), std::vector<std::string>{"de-DE"});
        // The C entry names no language and is dropped, and underscores become hyphens.
        ScopedEnv list("LANGUAGE", "fr_FR:C:en");
        EXPECT_EQ(device.preferredLanguages(), (std::vector<std::string>{"fr-FR", "en"}));
    }
    {
        // C names no locale and maps to en_US.
        ScopedEnv lang("LANG", "C.UTF-8");
        EXPECT_EQ(device.localeIdentifier(), "en_US");
        EXPECT_EQ(device.languageCode(), "en");
    }
    // Unlike the other setters, a set nullopt here is an answer of its own rather than a return to
    // the system.
    device.setLanguageCode(std::nullopt);
    EXPECT_EQ(device.languageCode(), std::nullopt);
    device.useSystemLanguageCode();
    EXPECT_TRUE(device.languageCode().has_value());
}

TEST(DeviceTest, ServicesInstallAndResetTheDevice) {
    auto fake = std::make_shared<Device>();
    fake->setMainScreen(ScreenFacts{375, 667, 2.0});
    velotra::testing::ServicesTestAccess::setDevice(fake);
    EXPECT_EQ(Services::device()->mainScreen().width, 375);
    // Resetting with nullptr makes Services hand out a fresh default device, which reports the
    // fixed Linux screen.
    velotra::testing::ServicesTestAccess::setDevice(nullptr);
    EXPECT_NE(Services::device(), fake);
    auto screen = Services::device()->mainScreen();
    EXPECT_EQ(screen.width, 390);
    EXPECT_EQ(screen.height, 844);
    EXPECT_EQ(screen.scale, 3.0);
}
