// Main of every test program: a private data directory per process and a
// fresh process state around every test.
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { velotra::testing::resetProcess(); }
    void OnTestEnd(const ::testing::TestInfo&) override { velotra::testing::resetProcess(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto dir = velotra::testing::tempDirectory();
    velotra::testing::resetProcess();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
