// The VAST rewrite of a 1 MB document squeezed onto one line (what an ad
// server that minifies sends for a long pod of creatives) against reading
// the same document with pugixml, as the ad player then does; the last line
// gives the median ratio of the two (goal: at most 1).
#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>
#include <velotra/testing/Fixtures.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <velotra/bench/RatioReporter.h>

#include <string>

namespace {

// The one-line fixture's creatives repeated inside its one ad to 1 MB, each
// with a click-through, a skip offset and a skip tracker to remove.
const std::string& oneLineMegabyte() {
    static const std::string text = [] {
        const std::string fixture = velotra::testing::loadFixtureText("vast/inline_v4_oneline.xml");
        const std::size_t open = fixture.find("<Creatives>") + 11;
        const std::size_t close = fixture.find("</Creatives>");
        const std::string creatives = fixture.substr(open, close - open);
        std::string body;
        while (body.size() < 1024 * 1024) body += creatives;
        return fixture.substr(0, open) + body + fixture.substr(close);
    }();
    return text;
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

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        std::printf("document: %zu bytes on one line\n", oneLineMegabyte().size());
        r.printMedianRatio("ratio: rewrite / pugixml read = ", "BM_Rewrite", "BM_ReadWithPugixml", false,
                           " (goal: at most 1)");
    });
}
