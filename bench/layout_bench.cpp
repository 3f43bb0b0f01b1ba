// One layout turn of a deep tree: views nested in a chain, each pinned to its
// parent's four edges by constraints, in a window, after the top one changes
// size (so every view of the chain moves to the new size).
//
// - against the same chain placed by hand (each view's layoutSubviews sets
//   its child's frame to its bounds): constraints cost a bounded factor more
//   (goal: at most 10 at 1,000 views);
// - against itself at 100 views, per view: the turn grows linearly with the
//   depth when the ratio stays near 1 (goal: at most 1.5 at 1,000 / 100).
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

#include <memory>

using namespace velotra::platform;

namespace {

// Places its one subview over its bounds, by hand.
class HandPlaced : public View {
public:
    void layoutSubviews() override {
        if (!subviews().empty()) subviews().front()->setFrame(bounds());
    }
};

struct Chain {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 400, 900));
    std::shared_ptr<View> top;
};

Chain makeChain(int depth, bool pinned) {
    Chain chain;
    chain.top = pinned ? std::make_shared<View>() : std::make_shared<HandPlaced>();
    chain.top->setFrame(Rect::make(0, 0, 375, 812));
    chain.window->addSubview(chain.top);
    auto parent = chain.top;
    for (int i = 1; i < depth; ++i) {
        std::shared_ptr<View> child = pinned ? std::make_shared<View>() : std::make_shared<HandPlaced>();
        parent->addSubview(child);
        if (pinned) {
            child->setTranslatesAutoresizingMaskIntoConstraints(false);
            LayoutConstraint::activate({
                child->topAnchor().constraintEqualTo(parent->topAnchor()),
                child->leadingAnchor().constraintEqualTo(parent->leadingAnchor()),
                child->trailingAnchor().constraintEqualTo(parent->trailingAnchor()),
                child->bottomAnchor().constraintEqualTo(parent->bottomAnchor()),
            });
        }
        parent = child;
    }
    chain.window->layoutIfNeeded();
    return chain;
}

void layoutTurns(benchmark::State& state, bool pinned) {
    const int depth = static_cast<int>(state.range(0));
    Chain chain = makeChain(depth, pinned);
    double width = 375;
    for (auto _ : state) {
        width = width == 375 ? 320 : 375;
        chain.top->setFrame(Rect::make(0, 0, width, 812));
        chain.window->layoutIfNeeded();
    }
    state.SetItemsProcessed(state.iterations() * depth);
}

void BM_LayoutPinnedChain(benchmark::State& state) {
    layoutTurns(state, true);
}
BENCHMARK(BM_LayoutPinnedChain)->Arg(100)->Arg(1000);

void BM_LayoutHandPlacedChain(benchmark::State& state) {
    layoutTurns(state, false);
}
BENCHMARK(BM_LayoutHandPlacedChain)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        r.printMedianRatio("ratio: ", "BM_LayoutPinnedChain/1000", "BM_LayoutHandPlacedChain/1000", false,
                           " (a layout turn of 1,000 nested pinned views / the same placed by hand; goal <= 10)");
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_LayoutPinnedChain/1000") / 1000,
                                                  r.cpu("BM_LayoutPinnedChain/100") / 100,
                                                  " (a layout turn per view, 1,000 / 100 nested pinned views; goal <= 1.5)");
    });
}
