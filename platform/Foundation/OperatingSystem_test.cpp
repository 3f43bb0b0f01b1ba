/*
 * Checks version parsing on sample texts, and checks isAtLeast against versions set through the
 * device facility.
 */
#include "platform/Foundation/OperatingSystem.h"

#include "platform/Services/Services.h"

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(OperatingSystemTest, ParsesVersionTexts) {
    struct Case {
        const char* text;
        OperatingSystemVersion expected;
    } cases[] = {
        {"14", {14, 0, 0}},         {"13.7", {13, 7, 0}},  {"22.04", {22, 4, 0}},
        {"6.1.0-13-amd64", {6, 1, 0}}, {"unknown", {0, 0, 0}}, {"", {0, 0, 0}},
        {"17.2.1.9", {17, 2, 1}},
    };
    // The text is streamed after a failure so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(OperatingSystemVersion::parse(c.text), c.expected) << c.text;
}

TEST(OperatingSystemTest, ComparesTheDeviceVersion) {
    Services::device()->setSystemVersion("13.7");
    EXPECT_FALSE(OperatingSystem::isAtLeast({14, 0, 0}));
    Services::device()->setSystemVersion("14.0");
    EXPECT_TRUE(OperatingSystem::isAtLeast({14, 0, 0}));
    // 14.0 parses to 14.0.0, which is below 14.0.1 because the defaulted comparison goes member by
    // member: major, then minor, then patch.
    EXPECT_FALSE(OperatingSystem::isAtLeast({14, 0, 1}));
    Services::device()->setSystemVersion("15");
    EXPECT_TRUE(OperatingSystem::isAtLeast({14, 2, 0}));
}
