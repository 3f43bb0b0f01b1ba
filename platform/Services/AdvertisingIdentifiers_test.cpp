/*
 * Tests the identifiers against real files in temporary directories. It covers persistence across
 * objects standing for restarts, the file mode, absence of leftover temporaries, recovery from a
 * damaged file, agreement among concurrent first readers, and the advertising identifier's
 * dependence on tracking authorisation.
 */
#include <velotra/platform/Services/AdvertisingIdentifiers.h>

#include <velotra/platform/Foundation/Paths.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace velotra::platform;

namespace {

// Removes whatever an earlier run left, so each test starts without an identifier file. The
// directory itself is left for the code under test to create.
std::filesystem::path freshDirectory(const std::string& name) {
    auto dir = velotra::testing::tempDirectory() / name;
    std::filesystem::remove_all(dir);
    return dir;
}

// Counts every entry, so a leftover "vendor-id.XXXXXX" temporary pushes the count above one.
std::size_t fileCount(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

TEST(AdvertisingIdentifiersTest, VendorIdentifierIsKeptAcrossReadsAndRestarts) {
    auto dir = freshDirectory("vendor");
    std::string first;
    {
        AdvertisingIdentifiers ids(dir);
        first = ids.identifierForVendor();
        EXPECT_TRUE(AdvertisingIdentifiers::isUuidText(first)) << first;
        EXPECT_EQ(first, ids.identifierForVendor());
        // Checks the upper-case rule: no letter a to f may appear.
        for (char c : first) EXPECT_FALSE(c >= 'a' && c <= 'f') << first;
    }
    AdvertisingIdentifiers restarted(dir);  // a new process reading the same file
    EXPECT_EQ(restarted.identifierForVendor(), first);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "vendor-id").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fileCount(dir), 1u);  // no temporary file left behind
}

TEST(AdvertisingIdentifiersTest, DefaultLivesInTheDataDirectory) {
    auto id = Services::advertisingIdentifiers()->identifierForVendor();
    std::ifstream in(dataDirectory() / "vendor-id");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, id);
    // The test expects the accessor, after this, to provide an object that reads the same file
    // back.
    velotra::testing::ServicesTestAccess::setAdvertisingIdentifiers(nullptr);
    EXPECT_EQ(Services::advertisingIdentifiers()->identifierForVendor(), id);
}

TEST(AdvertisingIdentifiersTest, DamagedFileIsReplacedAndLowerCaseIsNormalised) {
    auto dir = freshDirectory("damaged");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "vendor-id") << "not-an-id";
    AdvertisingIdentifiers ids(dir);
    auto id = ids.identifierForVendor();
    EXPECT_TRUE(AdvertisingIdentifiers::isUuidText(id));
    // The "not-an-id" content was replaced on disk, so a second object reads the new value rather
    // than making another.
    EXPECT_EQ(AdvertisingIdentifiers(dir).identifierForVendor(), id);

    auto lower = freshDirectory("lower");
    std::filesystem::create_directories(lower);
    // Lower-case text with a trailing newline is accepted, trimmed and returned upper-cased.
    std::ofstream(lower / "vendor-id") << "e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n";
    EXPECT_EQ(AdvertisingIdentifiers(lower).identifierForVendor(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(AdvertisingIdentifiersTest, ConcurrentFirstReadsAgreeOnOneIdentifier) {
    auto dir = freshDirectory("race");
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread makes its own object, so no shared mutex is involved; only the link step can
        // make them agree.
        threads.emplace_back([&, i] { seen[i] = AdvertisingIdentifiers(dir).identifierForVendor(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    // One file and no temporaries: threads that lose the link unlink their own temporary after
    // reading the winner.
    EXPECT_EQ(fileCount(dir), 1u);
}

TEST(AdvertisingIdentifiersTest, AdvertisingIdentifierIsZeroUnlessTrackingIsAuthorised) {
    auto dir = freshDirectory("advertising");
    AdvertisingIdentifiers ids(dir);
    for (auto status : {TrackingAuthorizationStatus::NotDetermined, TrackingAuthorizationStatus::Restricted,
                        TrackingAuthorizationStatus::Denied}) {
        Services::trackingAuthorization()->setStatus(status);
        EXPECT_EQ(ids.advertisingIdentifier(), AdvertisingIdentifiers::kZeroIdentifier);
    }
    Services::trackingAuthorization()->setStatus(TrackingAuthorizationStatus::Authorized);
    auto id = ids.advertisingIdentifier();
    EXPECT_TRUE(AdvertisingIdentifiers::isUuidText(id));
    EXPECT_NE(id, AdvertisingIdentifiers::kZeroIdentifier);
    // The advertising identifier lives in its own file, so it differs from the vendor one.
    EXPECT_NE(id, ids.identifierForVendor());
    EXPECT_EQ(AdvertisingIdentifiers(dir).advertisingIdentifier(), id);

    // An override wins over both the tracking status and the file.
    ids.setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(ids.advertisingIdentifier(), "11111111-2222-3333-4444-555555555555");
}
