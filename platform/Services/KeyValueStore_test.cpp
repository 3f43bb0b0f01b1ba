#include <velotra/platform/Services/KeyValueStore.h>

#include <velotra/platform/Foundation/Paths.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace velotra::platform;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = velotra::testing::tempDirectory() / ("kv-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "store.kvs";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    static std::string readText(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeText(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path dir_;
    fs::path file_;
};

}  // namespace

TEST_F(KeyValueStoreTest, ValuesKeepTheirKindsAcrossStoreObjects) {
    {
        KeyValueStore writer(file_);
        EXPECT_TRUE(writer.set("text", std::string("token-1")));
        EXPECT_TRUE(writer.set("literal", "plain"));  // a string literal is text, not a boolean
        EXPECT_TRUE(writer.set("data", Data{0, 1, 2, 0}));
        EXPECT_TRUE(writer.set("flag", true));
        EXPECT_TRUE(writer.set("count", 42));
        EXPECT_TRUE(writer.set("ratio", 2.5));
        EXPECT_TRUE(writer.set("whole", 3.0));
        EXPECT_TRUE(writer.set("gone", std::string("x")));
        EXPECT_TRUE(writer.remove("gone"));
        EXPECT_TRUE(writer.remove("never there"));
    }
    KeyValueStore reader(file_);
    EXPECT_EQ(reader.string("text"), "token-1");
    EXPECT_EQ(reader.string("literal"), "plain");
    EXPECT_EQ(reader.data("data"), (Data{0, 1, 2, 0}));
    EXPECT_TRUE(reader.boolValue("flag"));
    EXPECT_EQ(reader.integer("count"), 42);
    EXPECT_EQ(reader.doubleValue("ratio"), 2.5);
    EXPECT_TRUE(std::holds_alternative<double>(*reader.value("whole")));
    EXPECT_FALSE(reader.value("gone"));

    // Typed reads across kinds, and of what is absent.
    EXPECT_EQ(reader.string("count"), std::nullopt);
    EXPECT_EQ(reader.data("text"), std::nullopt);
    EXPECT_EQ(reader.integer("ratio"), 2);
    EXPECT_EQ(reader.integer("flag"), 1);
    EXPECT_EQ(reader.doubleValue("count"), 42.0);
    EXPECT_TRUE(reader.boolValue("count"));
    EXPECT_FALSE(reader.boolValue("text"));
    EXPECT_FALSE(reader.boolValue("absent"));
    EXPECT_EQ(reader.integer("absent"), 0);
    EXPECT_TRUE(reader.synchronize());
    EXPECT_FALSE(reader.lastError());
}

TEST_F(KeyValueStoreTest, FilesArePrivateAndWrittenWhole) {
    KeyValueStore store(file_);
    ASSERT_TRUE(store.set("k", std::string("v")));
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(file_).substr(0, 5), std::string("VKVS\x01", 5));
    // Nothing is left beside the store but its (private, empty) lock file.
    const fs::path lock = file_.string() + ".lock";
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path() == file_ || entry.path() == lock) << "left behind: " << entry.path();
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The named stores live in the data directory's private folder.
    auto suite = KeyValueStore::suite("group.example/../x");
    ASSERT_TRUE(suite->set("k", true));
    EXPECT_EQ(suite->path().parent_path(), dataDirectory() / "defaults");
    EXPECT_EQ(suite->path().filename(), "suite-group.example%2F..%2Fx.kvs");
    ASSERT_EQ(::stat(suite->path().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(KeyValueStoreTest, SeesAndKeepsWhatAnotherWriterStored) {
    KeyValueStore a(file_);
    KeyValueStore b(file_);
    EXPECT_FALSE(a.string("token"));
    ASSERT_TRUE(b.set("token", std::string("t1")));
    EXPECT_EQ(a.string("token"), "t1");  // reloaded: the file changed
    ASSERT_TRUE(a.set("flag", true));    // merged over b's write, not over a stale copy
    ASSERT_TRUE(b.remove("token"));
    KeyValueStore c(file_);
    EXPECT_TRUE(c.boolValue("flag"));
    EXPECT_FALSE(c.string("token"));
    EXPECT_FALSE(a.string("token"));
}

namespace {

constexpr const char* kWriterFileVariable = "VELOTRA_TEST_KV_WRITER_FILE";
constexpr const char* kWriterPrefixVariable = "VELOTRA_TEST_KV_WRITER_PREFIX";
constexpr const char* kWriterKeysVariable = "VELOTRA_TEST_KV_WRITER_KEYS";

// Starts one writer per prefix, each storing "<prefix><i>" = i for i below
// `keys`, lets them go at once, and answers whether every one exited cleanly.
bool runWriters(const fs::path& file, int keys, std::initializer_list<const char*> prefixes) {
    // The writers wait on their standard input, a pipe whose write end only
    // this process holds; closing it starts them all.
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return false;
    std::vector<int> children;
    for (const char* prefix : prefixes)
        children.push_back(velotra::testing::spawnTestProcess(
            "KeyValueStoreWriterProcess.*",
            {std::string(kWriterFileVariable) + "=" + file.string(),
             std::string(kWriterPrefixVariable) + "=" + prefix,
             std::string(kWriterKeysVariable) + "=" + std::to_string(keys)},
            gate[0]));
    ::close(gate[0]);
    ::close(gate[1]);
    bool ok = true;
    for (int child : children) ok = velotra::testing::waitForTestProcess(child) && ok;
    return ok;
}

}  // namespace

// The writers' side of the tests below; it runs only in the processes they start.
TEST(KeyValueStoreWriterProcess, WritesItsKeysAsFastAsItCan) {
    const char* file = std::getenv(kWriterFileVariable);
    const char* prefix = std::getenv(kWriterPrefixVariable);
    const char* keys = std::getenv(kWriterKeysVariable);
    if (!file || !prefix || !keys) GTEST_SKIP() << "runs as a second writer of the multi-process store tests";
    char c;
    ASSERT_EQ(::read(STDIN_FILENO, &c, 1), 0);  // wait for the start (the gate closing)
    KeyValueStore store{fs::path(file)};
    for (int i = 0, n = std::atoi(keys); i < n; ++i)
        ASSERT_TRUE(store.set(prefix + std::to_string(i), static_cast<std::int64_t>(i))) << i;
}

TEST_F(KeyValueStoreTest, AnotherProcessWritingTheSameSuite) {
    auto store = KeyValueStore::suite("group.shared");
    ASSERT_TRUE(store->set("before", 1));
    ASSERT_TRUE(runWriters(store->path(), 8, {"widget_"})) << "the writer failed (its output is above)";
    EXPECT_EQ(store->integer("widget_7"), 7);
    EXPECT_EQ(store->integer("before"), 1);  // the other process wrote over it, not over nothing
}

TEST_F(KeyValueStoreTest, TwoProcessesWritingBackToBackLoseNoWrite) {
    // Both writers start together and write their own keys as fast as they
    // can; every key whose set() returned true must be in the file afterwards.
    constexpr int kKeys = 60;
    ASSERT_TRUE(runWriters(file_, kKeys, {"a", "b"})) << "a writer failed (its output is above)";
    KeyValueStore reader(file_);
    int missing = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kKeys; ++i) missing += reader.value(prefix + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

TEST_F(KeyValueStoreTest, UnstoredChangeIsWrittenOverWhatAnotherWriterStoredMeanwhile) {
    // A write that failed stays a pending change; once the folder is back it
    // is stored on top of the other writer's keys, not over them.
    const fs::path folder = dir_ / "sub";
    const fs::path moved = dir_ / "sub.moved";
    fs::create_directories(folder);
    KeyValueStore a(folder / "store.kvs");
    KeyValueStore b(folder / "store.kvs");
    ASSERT_TRUE(b.set("kept", 1));
    EXPECT_EQ(a.integer("kept"), 1);
    fs::rename(folder, moved);
    writeText(folder, "a file where the folder was");
    EXPECT_FALSE(a.set("pending", 2));
    fs::remove(folder);
    fs::rename(moved, folder);
    ASSERT_TRUE(b.set("later", 3));
    EXPECT_EQ(a.integer("later"), 3);    // a sees b's write while its own waits
    EXPECT_EQ(a.integer("pending"), 2);  // and keeps its own on top
    ASSERT_TRUE(a.synchronize());
    KeyValueStore c(folder / "store.kvs");
    EXPECT_EQ(c.integer("kept"), 1);
    EXPECT_EQ(c.integer("later"), 3);
    EXPECT_EQ(c.integer("pending"), 2);
}

TEST_F(KeyValueStoreTest, CorruptFileReadsEmptyAndIsMovedAsideOnWrite) {
    velotra::testing::LogCapture log;
    const std::string garbage = "VKVS\x01\xff\xff secret-token-value";
    writeText(file_, garbage);
    KeyValueStore store(file_);
    EXPECT_FALSE(store.value("anything"));
    ASSERT_TRUE(store.lastError());
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(log.contains("unreadable"));

    ASSERT_TRUE(store.set("token", std::string("new")));
    EXPECT_EQ(readText(fs::path(file_.string() + ".corrupt")), garbage);
    EXPECT_TRUE(log.contains("moved the unreadable"));
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(KeyValueStore(file_).string("token"), "new");
    EXPECT_FALSE(log.contains("secret-token-value"));
    EXPECT_FALSE(log.contains("new\""));

    // Other kinds of bad files, read by a fresh object each.
    const std::string otherVersion("VKVS\x02\xa0", 6);
    const std::string notAMap("VKVS\x01\x01", 6);
    const std::string unknownKind("VKVS\x01\xa1\x61k\xf6", 9);  // {"k": null}
    for (const auto& bad : {std::string(), otherVersion, notAMap, unknownKind, std::string("{\"json\":1}")}) {
        writeText(file_, bad);
        KeyValueStore fresh(file_);
        EXPECT_FALSE(fresh.value("k"));
        EXPECT_TRUE(fresh.lastError()) << bad.size();
    }
}

TEST_F(KeyValueStoreTest, FailedWriteKeepsTheChangeAndSynchronizeRetries) {
    velotra::testing::LogCapture log;
    fs::path blocked = dir_ / "blocked";
    writeText(blocked, "a file where the store's folder should be");
    KeyValueStore store(blocked / "store.kvs");
    EXPECT_FALSE(store.set("token", std::string("secret-token-value")));
    const auto logged = log.count("key-value store:");
    EXPECT_GE(logged, 1u);
    EXPECT_EQ(store.string("token"), "secret-token-value");  // still there in memory
    EXPECT_TRUE(store.lastError());
    EXPECT_FALSE(store.synchronize());
    EXPECT_FALSE(store.set("other", true));
    EXPECT_EQ(log.count("key-value store:"), logged);  // the same failure is logged once while it lasts
    EXPECT_FALSE(log.contains("secret-token-value"));

    fs::remove(blocked);
    EXPECT_TRUE(store.synchronize());
    KeyValueStore reader(blocked / "store.kvs");
    EXPECT_EQ(reader.string("token"), "secret-token-value");
    EXPECT_TRUE(reader.boolValue("other"));
}

TEST_F(KeyValueStoreTest, SharedInstancesPerNameUntilForgotten) {
    auto standard = KeyValueStore::standard();
    EXPECT_EQ(KeyValueStore::standard(), standard);
    EXPECT_EQ(KeyValueStore::suite("a"), KeyValueStore::suite("a"));
    EXPECT_NE(KeyValueStore::suite("a"), KeyValueStore::suite("b"));
    EXPECT_NE(KeyValueStore::suite("standard")->path(), standard->path());
    ASSERT_TRUE(standard->set("onboarding", true));
    velotra::testing::KeyValueStoreTestAccess::forgetSharedStores();
    auto again = KeyValueStore::standard();
    EXPECT_NE(again, standard);
    EXPECT_TRUE(again->boolValue("onboarding"));  // the file stays; only the cache goes
}

TEST_F(KeyValueStoreTest, SeesARewriteThatKeepsTheFileStamp) {
    // File times tick coarsely and inode numbers are reused at once, so a quick
    // rewrite can leave inode, size and modification time as they were. Made
    // deterministic here: new contents of the same size written in place, and
    // the old modification time put back.
    KeyValueStore writer(file_);
    ASSERT_TRUE(writer.set("token", std::string("token-A")));
    KeyValueStore reader(file_);
    ASSERT_EQ(reader.string("token"), "token-A");

    struct stat before {};
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    fs::path other = dir_ / "other.kvs";
    ASSERT_TRUE(KeyValueStore(other).set("token", std::string("token-B")));
    const std::string contents = readText(other);
    ASSERT_EQ(contents.size(), static_cast<std::size_t>(before.st_size));
    {
        std::fstream out(file_, std::ios::binary | std::ios::in | std::ios::out);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);

    EXPECT_EQ(reader.string("token"), "token-B");
}

TEST_F(KeyValueStoreTest, CopiesLeftByKilledWritersGoOnTheNextOpenOrWrite) {
    // What a writer killed before its rename leaves: the lock file and a
    // whole copy of the store under a temporary name.
    ASSERT_TRUE(KeyValueStore(file_).set("token", std::string("secret-token-value")));
    const std::string copy = readText(file_);
    auto leaveCopies = [&] {
        for (const char* suffix : {".tmp-a1B2c3", ".tmp-ZZZZZZ"}) writeText(file_.string() + suffix, copy);
    };
    // Not copies of this store: they stay.
    const std::vector<fs::path> others = {file_.string() + ".tmp-toolong", file_.string() + ".tmp-abc",
                                          dir_ / "other.kvs.tmp-a1B2c3", file_.string() + ".corrupt"};
    for (const auto& other : others) writeText(other, "x");
    auto copiesLeft = [&] {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("store.kvs.tmp-", 0) == 0 && name.size() == std::string("store.kvs.tmp-").size() + 6)
                left.push_back(name);
        }
        return left;
    };

    // Opening (the first read) removes them.
    leaveCopies();
    KeyValueStore opened(file_);
    EXPECT_EQ(opened.string("token"), "secret-token-value");
    EXPECT_TRUE(copiesLeft().empty());

    // A store already open removes them on its next write.
    leaveCopies();
    ASSERT_TRUE(opened.set("other", true));
    EXPECT_TRUE(copiesLeft().empty());

    // While a writer holds the lock, its copy is its own: opening leaves it.
    leaveCopies();
    int lock = ::open((file_.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    KeyValueStore(file_).value("token");
    EXPECT_EQ(copiesLeft().size(), 2u);
    ::close(lock);

    for (const auto& other : others) EXPECT_TRUE(fs::exists(other)) << other;
}
