#include <velotra/feed/Data/VLTFeedList.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace velotra {
namespace {

using List = VLTFeedList<std::shared_ptr<const int>>;
constexpr std::size_t kChunk = List::kChunk;

List numbers(std::size_t first, std::size_t count) {
    List list;
    for (std::size_t i = 0; i < count; ++i) list.push_back(std::make_shared<const int>(static_cast<int>(first + i)));
    return list;
}

std::vector<int> values(const List& list) {
    std::vector<int> out;
    for (const auto& value : list) out.push_back(value ? *value : -1);
    return out;
}

std::vector<int> range(int first, int count) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), first);
    return out;
}

// Every list a script made must still read what it read when it was made,
// whatever was appended to it or to its copies afterwards.
TEST(VLTFeedListTest, CopiesKeepWhatTheySawWhateverIsAppendedLater) {
    struct Case {
        const char* name;
        std::size_t before;  // elements in the first list
        // Makes further lists from `first`, appending; each is checked
        // against what it read when it was made.
        std::function<void(const List& first, std::vector<std::pair<List, std::vector<int>>>& made)> script;
    };
    auto keep = [](std::vector<std::pair<List, std::vector<int>>>& made, const List& list) {
        made.emplace_back(list, values(list));
    };
    const Case cases[] = {
        {"empty, then appended", 0,
         [&](const List& first, auto& made) {
             List copy = first;
             copy.push_back(std::make_shared<const int>(7));
             keep(made, copy);
         }},
        {"appended in place within a chunk", 3,
         [&](const List& first, auto& made) {
             List copy = first;
             copy.push_back(std::make_shared<const int>(100));
             keep(made, copy);
         }},
        {"two copies of one list both append: the second forks", kChunk + 5,
         [&](const List& first, auto& made) {
             List a = first, b = first;
             a.push_back(std::make_shared<const int>(100));
             b.push_back(std::make_shared<const int>(200));
             b.push_back(std::make_shared<const int>(201));
             keep(made, a);
             keep(made, b);
             a.push_back(std::make_shared<const int>(101));
             keep(made, a);
         }},
        {"a fork from an older list while the newer one goes on", 2 * kChunk,
         [&](const List& first, auto& made) {
             List newer = first;
             for (int i = 0; i < 40; ++i) newer.push_back(std::make_shared<const int>(1000 + i));
             keep(made, newer);
             List older = first;
             older.pop_back();  // the last one replaced, as a page's tail is
             older.push_back(std::make_shared<const int>(-5));
             keep(made, older);
             newer.push_back(std::make_shared<const int>(2000));
             keep(made, newer);
         }},
        {"across many chunks and table growths", 10 * kChunk + 3,
         [&](const List& first, auto& made) {
             List copy = first;
             for (std::size_t page = 0; page < 50; ++page) {
                 copy.pop_back();
                 for (int i = 0; i < 21; ++i) copy.push_back(std::make_shared<const int>(static_cast<int>(page * 100) + i));
                 keep(made, copy);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const List first = numbers(0, c.before);
        const auto firstValues = values(first);
        EXPECT_EQ(firstValues, range(0, static_cast<int>(c.before)));
        std::vector<std::pair<List, std::vector<int>>> made;
        c.script(first, made);
        EXPECT_EQ(values(first), firstValues);
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE("list " + std::to_string(i));
            EXPECT_EQ(values(made[i].first), made[i].second);
            EXPECT_EQ(made[i].first.size(), made[i].second.size());
        }
    }
}

TEST(VLTFeedListTest, IndexIterationAndComparison) {
    const List empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty, List());
    EXPECT_THROW((void)empty.at(0), std::out_of_range);

    const std::size_t count = 10 * kChunk + 7;
    const List list = numbers(0, count);
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(*list.front(), 0);
    EXPECT_EQ(*list.back(), static_cast<int>(count - 1));
    EXPECT_EQ(*list[kChunk], static_cast<int>(kChunk));
    EXPECT_EQ(*list.at(count - 1), static_cast<int>(count - 1));
    EXPECT_THROW((void)list.at(count), std::out_of_range);
    EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(count));
    EXPECT_EQ(**(list.begin() + 3 * static_cast<std::ptrdiff_t>(kChunk)), static_cast<int>(3 * kChunk));

    // Lists from a vector of the same pointers are equal; a copy that went
    // on shares a prefix as long as the shorter list.
    const std::vector<std::shared_ptr<const int>> pointers(list.begin(), list.end());
    const List rebuilt(pointers.begin(), pointers.end());
    EXPECT_EQ(rebuilt, list);
    EXPECT_EQ(rebuilt.commonPrefix(list), count);
    List longer = list;
    longer.push_back(std::make_shared<const int>(-1));
    EXPECT_NE(longer, list);
    EXPECT_EQ(longer.commonPrefix(list), count);
    List changed = list;
    changed.pop_back();
    changed.pop_back();
    changed.push_back(std::make_shared<const int>(-2));
    EXPECT_EQ(changed.commonPrefix(list), count - 2);
    EXPECT_EQ(list.commonPrefix(changed), count - 2);
    // Equal values, not only the same pointers: the elements compare.
    EXPECT_EQ(List({nullptr, nullptr}), List({nullptr, nullptr}));
    EXPECT_EQ(List{}.commonPrefix(list), 0u);
}

// A list read on another thread while the thread that made it appends to its
// own copy: the reader sees its elements only (run under ThreadSanitizer in
// the thread-checked build).
TEST(VLTFeedListTest, ASnapshotReadOnAnotherThreadWhileTheOriginalGrows) {
    List writer = numbers(0, 3 * kChunk + 1);
    const List snapshot = writer;
    std::thread reader([snapshot] {
        for (int pass = 0; pass < 200; ++pass) {
            long sum = 0;
            for (const auto& value : snapshot) sum += *value;
            const long n = static_cast<long>(snapshot.size());
            ASSERT_EQ(sum, n * (n - 1) / 2);
        }
    });
    for (int i = 0; i < 20 * static_cast<int>(kChunk); ++i) writer.push_back(std::make_shared<const int>(i));
    List forked = snapshot;
    forked.push_back(std::make_shared<const int>(-1));
    reader.join();
    EXPECT_EQ(writer.size(), 23 * kChunk + 1);
    EXPECT_EQ(*forked.back(), -1);
    EXPECT_EQ(values(snapshot), range(0, static_cast<int>(3 * kChunk + 1)));
}

}  // namespace
}  // namespace velotra
