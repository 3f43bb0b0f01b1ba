// The VAST rewrite of a 1 MB document squeezed onto one line (what an ad
// server that minifies sends for a long pod of creatives) against reading
// the same document with pugixml, as the ad player then does; the last line
// gives the median ratio of the two (goal: at most 1). Then the longest the
// main thread is blocked while a video player loads a document of 16 MB
// (under the reader's bound) and one of 50 MB (refused by its size).
#include <velotra/Libraries/MivoVideoPlayer/MivoImaPlayer.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/TestEnvironment.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <velotra/bench/MainThreadStall.h>
#include <velotra/bench/RatioReporter.h>

#include <map>
#include <memory>
#include <string>

namespace {

// The one-line fixture's creatives repeated inside its one ad to `bytes`
// (about), each with a click-through, a skip offset and a skip tracker to remove.
const std::string& oneLineDocument(std::size_t bytes) {
    static std::map<std::size_t, std::string> documents;
    std::string& text = documents[bytes];
    if (text.empty()) {
        const std::string fixture = velotra::testing::loadFixtureText("vast/inline_v4_oneline.xml");
        const std::size_t open = fixture.find("<Creatives>") + 11;
        const std::size_t close = fixture.find("</Creatives>");
        const std::string creatives = fixture.substr(open, close - open);
        const std::size_t frame = fixture.size() - (close - open);
        std::string body;
        while (body.size() + creatives.size() + frame <= bytes) body += creatives;
        text = fixture.substr(0, open) + body + fixture.substr(close);
    }
    return text;
}

const std::string& oneLineMegabyte() {
    return oneLineDocument(1024 * 1024);
}

void BM_ReadWithPugixml(benchmark::State& state) {
    const std::string& text = oneLineMegabyte();
    for (auto _ : state) {
        pugi::xml_document doc;
        auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadWithPugixml);

void BM_Rewrite(benchmark::State& state) {
    const std::string& text = oneLineMegabyte();
    for (auto _ : state) {
        std::string rewritten = velotra::mivo_vast::removeUiRelatedTags(text);
        benchmark::DoNotOptimize(rewritten);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Rewrite);

// The longest the main thread is blocked (manual time) from a host's load of
// a VAST document of `range(0)` bytes into a video player until its engine
// has loaded the ad or failed. The host hands its text over (by move), as a
// host does with a document it has just received.
void BM_VastDocumentMainThreadStall(benchmark::State& state) {
    const std::string& document = oneLineDocument(static_cast<std::size_t>(state.range(0)));
    velotra::testing::resetProcess();
    velotra::testing::installFakeDevice();
    auto& loop = velotra::platform::RunLoop::main();
    auto player = velotra::MivoVideoPlayer::create(velotra::platform::Rect::make(0, 0, 320, 180));
    for (auto _ : state) {
        std::string text = document;
        const double stall = velotra::bench::longestMainThreadStall(
            loop,
            [&] {
                auto engine = std::dynamic_pointer_cast<velotra::MivoImaPlayer>(player->mivoPlayer());
                return engine && (engine->adsManager() || engine->error());
            },
            [&] { player->loadVideoAtVastTag(std::move(text), false, 0, true); });
        state.SetIterationTime(stall);
        // The next load starts with no engine, and nothing of this one left.
        player->loadVideoWithMivoPlayer(nullptr, false);
        velotra::platform::BackgroundQueue::shared().drain();
        loop.runUntilIdle();
    }
    state.counters["bytes"] = static_cast<double>(document.size());
    player.reset();
    velotra::testing::resetProcess();
}
BENCHMARK(BM_VastDocumentMainThreadStall)
    ->Arg(16000000)
    ->Arg(50000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        std::printf("document: %zu bytes on one line\n", oneLineMegabyte().size());
        r.printMedianRatio("ratio: rewrite / pugixml read = ", "BM_Rewrite", "BM_ReadWithPugixml", false,
                           " (goal: at most 1)");
        if (double stall = r.real("BM_VastDocumentMainThreadStall/16000000"); stall > 0)
            std::printf("main thread blocked at most %.1f ms by a video player's load of a 16 MB VAST document "
                        "(goal < 16)\n",
                        stall);
        if (double stall = r.real("BM_VastDocumentMainThreadStall/50000000"); stall > 0)
            std::printf("main thread blocked at most %.1f ms by a video player's load of a 50 MB VAST document, "
                        "refused by its size\n",
                        stall);
    });
}
