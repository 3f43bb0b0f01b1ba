/*
 * Tests the media player against a manual clock and a media catalogue, the MP4 movie-header walk
 * over hand-built boxes, and the HTTP engine against a loopback server. Player tests move time
 * only with advanceSeconds and watch end notifications through EndCounter. Engine tests pump the
 * main loop until a callback or a status arrives. The bytes under test come from box(),
 * bigEndian() and mvhd(), which write each box as a 4-byte big-endian size, then its type, then
 * its body.
 */
#include <velotra/platform/Media/MediaPlayer.h>

#include <velotra/platform/Media/HTTPMediaEngine.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace velotra::platform {
namespace {

using testing::advanceSeconds;

// Counts end notifications while it exists and keeps the item that the last one carried; the
// observer lambda captures this, so the counter must stay at its address while it is registered.
struct EndCounter {
    int count = 0;
    std::shared_ptr<MediaItem> last;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        kMediaItemDidPlayToEndTimeNotification, [this](const Notification& n) {
            ++count;
            last = n.objectAs<MediaItem>();
        });
};

class MediaPlayerTest : public ::testing::Test {
protected:
    // The manual clock makes time move only through advanceSeconds. Each catalogue entry gives a
    // duration, the delay before the item is ready and an optional error; the first test bears
    // this out, with 10 s of media that becomes ready after 0.5 s.
    void SetUp() override {
        testing::installManualClock();
        catalogue_ = testing::installMediaCatalogue();
        catalogue_->entries["https://cdn.example/clip.mp4"] = {10.0, 0.5, std::nullopt};
    }
    std::shared_ptr<MediaPlayer> make(const std::string& url = "https://cdn.example/clip.mp4") {
        return MediaPlayer::create(*URL::parse(url));
    }
    std::shared_ptr<testing::MediaCatalogue> catalogue_;
};

// Timeline: the item is ready at 0.5 s and plays to 4 s, then stays paused for 3 s. It seeks to 8
// s, plays 1.5 s to 9.5 s with no end, then 0.5 s more reaches 10 s, where one notification fires
// and the rate drops to 0.
TEST_F(MediaPlayerTest, PlaysOnTheClockFromReadyToTheEndAndStopsThere) {
    EndCounter ends;
    auto player = make();
    player->play();  // before the item is ready: told to play, not advancing
    EXPECT_TRUE(std::isnan(player->currentItem()->duration().seconds()));
    EXPECT_EQ(player->rate(), 1.0f);
    advanceSeconds(0.5);
    EXPECT_EQ(player->currentItem()->status(), MediaItem::Status::ReadyToPlay);
    EXPECT_DOUBLE_EQ(player->currentItem()->duration().seconds(), 10.0);
    // The player was told to play but does not advance before the item is ready, so the position
    // is still 0 after the load.
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.0);

    advanceSeconds(4);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 4.0);
    player->pause();
    advanceSeconds(3);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 4.0);

    // 8 s at timescale 10000 is 80000 ticks; currentTime reports the same 8 s at the player's own
    // timescale.
    player->seek(MediaTime::fromSeconds(8, 10000));
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 8.0);
    player->play();
    advanceSeconds(1.5);
    EXPECT_EQ(ends.count, 0);
    advanceSeconds(0.5);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(ends.last, player->currentItem());
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 10.0);

    player->play();  // at the end: stays there, no second notification
    advanceSeconds(5);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(ends.count, 1);

    player->seek(MediaTime::fromSeconds(99, 10000));  // clamped to the item
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 10.0);
    // A seek away from the end lets play() work again; 10 s from 0 reaches the end and posts the
    // second notification.
    player->seek(MediaTime::zero());
    player->play();
    advanceSeconds(10);
    EXPECT_EQ(ends.count, 2);
}

// Covers an entry that carries an error and a URL with no catalogue entry at all; both must fail,
// and muting must survive the failure.
TEST_F(MediaPlayerTest, AnItemThatCannotPlayFailsWithItsErrorAndNeverEnds) {
    catalogue_->entries["https://cdn.example/broken.mp4"] = {0, 0.2, Error(media_error::kDomain, media_error::kUnreadable, "bad file")};
    EndCounter ends;
    for (const char* url : {"https://cdn.example/broken.mp4", "https://cdn.example/unknown.mp4"}) {
        auto player = make(url);
        player->setMuted(true);
        player->play();
        advanceSeconds(30);
        EXPECT_EQ(player->currentItem()->status(), MediaItem::Status::Failed) << url;
        ASSERT_TRUE(player->currentItem()->error()) << url;
        EXPECT_FALSE(player->currentItem()->error()->message.empty());
        // play() was called, yet the rate reads 0 once the item has failed.
        EXPECT_EQ(player->rate(), 0.0f);
        EXPECT_TRUE(player->isMuted());
        EXPECT_TRUE(std::isnan(player->currentItem()->duration().seconds()));
    }
    EXPECT_EQ(ends.count, 0);
}

// --- The Linux default: the duration from the movie header ---

std::string box(const std::string& type, const std::string& body) {
    // The size counts the 8 header bytes (size and type) plus the body; box("ftyp", "isom0000") is
    // therefore 16 bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(body.size() + 8);
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
    return out + type + body;
}

std::string bigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// A movie header box: version 0 (32-bit times) or 1 (64-bit).
std::string mvhd(int version, std::uint32_t timescale, std::uint64_t duration) {
    // A version byte, then 3 flag bytes. Version 1 skips two 8-byte time fields and writes an
    // 8-byte duration; version 0 skips two 4-byte fields and writes a 4-byte duration. Then 80
    // zero bytes fill out the box.
    std::string body(1, static_cast<char>(version));
    body += std::string(3, '\0');
    if (version == 1) body += std::string(16, '\0') + bigEndian(timescale, 4) + bigEndian(duration, 8);
    else body += std::string(8, '\0') + bigEndian(timescale, 4) + bigEndian(duration, 4);
    return box("mvhd", body + std::string(80, '\0'));
}

TEST(Mp4BoxWalkTest, ReadsTheMovieHeaderOrSaysWhereToReadOrWhyNot) {
    const std::string ftyp = box("ftyp", "isom0000");
    // atEnd tells the walk whether the bytes run to the end of the file; next is the offset it
    // asks to read when the piece does not finish the walk.
    struct Case {
        const char* name;
        std::string bytes;
        bool atEnd;
        std::optional<double> duration;
        std::optional<std::uint64_t> next;
        bool error;
    } cases[] = {
        {"version 0", ftyp + box("moov", mvhd(0, 1000, 12500)), true, 12.5, {}, false},
        {"version 1", ftyp + box("moov", mvhd(1, 90000, 2700000)), true, 30.0, {}, false},
        {"header after another child", ftyp + box("moov", box("udta", "x") + mvhd(0, 600, 600)), true, 1.0, {}, false},
        {"media data first, beyond the piece", ftyp + box("mdat", std::string(100, 'm')).substr(0, 20), false, {},
         ftyp.size() + 108, false},
        {"piece ends on a box boundary", ftyp, false, {}, ftyp.size(), false},
        {"unknown duration", ftyp + box("moov", mvhd(0, 1000, 0xFFFFFFFFu)), true, {}, {}, true},
        {"time scale 0", ftyp + box("moov", mvhd(0, 0, 10)), true, {}, {}, true},
        {"movie box without a header", ftyp + box("moov", box("trak", "")), true, {}, {}, true},
        {"no movie box", ftyp + box("free", ""), true, {}, {}, true},
        {"box smaller than its header", std::string("\0\0\0\4ftyp", 8), true, {}, {}, true},
        {"not an MP4 at all", "<!doctype html><html></html>", true, {}, {}, true},
        {"empty file", "", true, {}, {}, true},
    };
    // Durations are duration over time scale: 12500/1000 = 12.5, 2700000/90000 = 30 and 600/600 =
    // 1. The cut piece holds the 16-byte ftyp and the first 20 bytes of a 108-byte mdat box, so
    // the walk asks for 16 + 108 = 124, just past the media data.
    for (const auto& c : cases) {
        const auto walk = Mp4BoxWalk::read(c.bytes, 0, c.atEnd);
        EXPECT_EQ(walk.duration, c.duration) << c.name;
        EXPECT_EQ(walk.nextOffset, c.next) << c.name;
        EXPECT_EQ(walk.error.has_value(), c.error) << c.name;
    }
}

// Over 300 KiB of media data sits before the movie box, so the first 64 KiB request cannot reach
// the header and the walk's next offset drives a second ranged request; 42250/1000 gives 42.25 s.
TEST(HTTPMediaEngineTest, ReadsTheDurationWithRangedRequestsPastTheMediaData) {
    testing::LoopbackServer server;
    const std::string file = box("ftyp", "isom0000") + box("mdat", std::string(300 * 1024, 'm')) +
                             box("moov", mvhd(0, 1000, 42250));
    // A ranged reply: the server cuts the 206 body to the requested range.
    server.on("GET", "/late.mp4").handle([file](const testing::RecordedRequest&) {
        testing::ScriptedReply reply;
        reply.status = 206;
        reply.body = file;
        reply.contentType = "video/mp4";
        return reply;
    });
    server.on("GET", "/page.html").respond(200, "<html>" + std::string(200, ' ') + "</html>", "text/html");
    server.on("GET", "/gone.mp4").respond(404, "", "text/plain");

    // Checks that the callback never runs inside readDuration, then pumps the main loop until it
    // does; if the pump times out, an empty pair comes back and the expectations report it without
    // a crash.
    auto read = [](const std::string& url) {
        std::optional<std::pair<std::optional<double>, std::optional<Error>>> outcome;
        HTTPMediaEngine::readDuration(url, {}, [&](std::optional<double> d, std::optional<Error> e) {
            outcome.emplace(d, std::move(e));
        });
        EXPECT_FALSE(outcome) << "answered inside the call";
        EXPECT_TRUE(testing::pumpUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::make_pair(std::optional<double>(), std::optional<Error>()));
    };
    auto [duration, error] = read(server.url("/late.mp4"));
    ASSERT_TRUE(duration) << (error ? error->message : "");
    EXPECT_DOUBLE_EQ(*duration, 42.25);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);  // the head of the file, then the movie box after the media data
    EXPECT_EQ(requests[0].header("Range"), "bytes=0-65535");
    EXPECT_NE(requests[1].header("Range"), std::nullopt);

    // Each failure kind has its own code: an HTML page is unreadable as MP4, a 404 is a bad
    // status, and an unreachable host port is a transfer failure.
    struct Case {
        std::string url;
        std::int64_t code;
    } failures[] = {
        {server.url("/page.html"), media_error::kUnreadable},
        {server.url("/gone.mp4"), media_error::kBadStatus},
        {"http://127.0.0.1:1/none.mp4", media_error::kTransferFailed},
    };
    for (const auto& c : failures) {
        auto outcome = read(c.url);
        EXPECT_FALSE(outcome.first) << c.url;
        ASSERT_TRUE(outcome.second) << c.url;
        EXPECT_EQ(outcome.second->code, c.code) << c.url << ": " << outcome.second->message;
    }
}

// Six duration reads stay pending on a server that never answers. A high-priority background task
// posted after them must still run within 2 s, so the pending reads must not hold the queue's
// workers.
TEST(HTTPMediaEngineTest, VideosOnASilentServerLeaveTheBackgroundQueueFree) {
    // Duration reads used to block a background worker each for their whole
    // time-out, so a few silent videos held every worker.
    testing::LoopbackServer server(8);
    server.on("GET", "/silent.mp4").neverAnswer();
    std::vector<std::shared_ptr<MediaPlayer>> players;
    for (int i = 0; i < 6; ++i)
        players.push_back(MediaPlayer::create(*URL::parse(server.url("/silent.mp4?v=" + std::to_string(i)))));
    // Waits until all six reads have reached the server, so every read is in flight before the
    // probe task is posted.
    ASSERT_TRUE(testing::pumpUntil([&] { return server.requestCount() >= 6; }));
    std::atomic<bool> ran{false};
    BackgroundQueue::shared().post([&] { ran = true; }, QueuePriority::High);
    EXPECT_TRUE(testing::pumpUntil([&] { return ran.load(); }, std::chrono::seconds(2)));
}

// The http URL gets 3000/1000 = 3 s from its movie header, while the file URL fails with
// kUnsupportedURL; both statuses change only as the main loop is pumped.
TEST(HTTPMediaEngineTest, APlayerOfTheDefaultEngineBecomesReadyOrFailsOnTheMainQueue) {
    testing::LoopbackServer server;
    server.on("GET", "/clip.mp4").respond(200, box("ftyp", "isom0000") + box("moov", mvhd(0, 1000, 3000)), "video/mp4");
    auto player = MediaPlayer::create(*URL::parse(server.url("/clip.mp4")));
    auto local = MediaPlayer::create(*URL::parse("file:///tmp/clip.mp4"));
    ASSERT_TRUE(testing::pumpUntil([&] {
        return player->currentItem()->status() != MediaItem::Status::Unknown &&
               local->currentItem()->status() != MediaItem::Status::Unknown;
    }));
    EXPECT_DOUBLE_EQ(player->currentItem()->duration().seconds(), 3.0);
    ASSERT_TRUE(local->currentItem()->error());
    EXPECT_EQ(local->currentItem()->error()->code, media_error::kUnsupportedURL);
}

}  // namespace
}  // namespace velotra::platform

namespace velotra::platform {
namespace {

// A duration whose ticks do not fit a media time is refused: the item fails
// with a clear error instead of playing to its end at once with no position.
TEST_F(MediaPlayerTest, ADurationTheMediaTimeCannotHoldIsRefused) {
    // At 1000000 ticks a second, 3600 s and 4e9 s are expected to play, while 1e10 s and longer
    // must fail. A playable item is ready after 0.1 s, so 0.2 s of clock leaves it at 0.1 s.
    struct Case {
        double seconds;
        bool plays;
    } cases[] = {{1.8446744073709552e19, false}, {1e13, false}, {1e10, false}, {4e9, true}, {3600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        catalogue_->entries["https://cdn.example/long.mp4"] = {c.seconds, 0.1, std::nullopt};
        EndCounter ends;
        auto player = make("https://cdn.example/long.mp4");
        player->play();
        advanceSeconds(0.2);
        const auto item = player->currentItem();
        if (c.plays) {
            EXPECT_EQ(item->status(), MediaItem::Status::ReadyToPlay);
            EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.1);
            continue;
        }
        EXPECT_EQ(item->status(), MediaItem::Status::Failed);
        ASSERT_TRUE(item->error());
        EXPECT_EQ(item->error()->code, media_error::kUnreadable);
        EXPECT_NE(item->error()->message.find("longer than a media time can hold"), std::string::npos)
            << item->error()->message;
        EXPECT_EQ(ends.count, 0);
        // A refused item still reports a number for the position, not NaN.
        EXPECT_FALSE(std::isnan(player->currentTime().seconds()));
    }
}

// The same through the default engine: a movie header of time scale 1 and
// duration 2^64 - 2.
TEST(HTTPMediaEngineTest, AMovieHeaderWithAnEnormousDurationFailsTheItem) {
    // The version 1 header carries the duration in 64 bits; at time scale 1 it must fail the item
    // with the same message as the catalogue case.
    testing::LoopbackServer server;
    server.on("GET", "/huge.mp4")
        .respond(200, box("ftyp", "isom0000") + box("moov", mvhd(1, 1, 0xFFFFFFFFFFFFFFFEull)), "video/mp4");
    auto player = MediaPlayer::create(*URL::parse(server.url("/huge.mp4")));
    player->play();
    ASSERT_TRUE(testing::pumpUntil([&] { return player->currentItem()->status() != MediaItem::Status::Unknown; }));
    EXPECT_EQ(player->currentItem()->status(), MediaItem::Status::Failed);
    ASSERT_TRUE(player->currentItem()->error());
    EXPECT_NE(player->currentItem()->error()->message.find("longer than a media time can hold"), std::string::npos);
}

}  // namespace
}  // namespace velotra::platform
