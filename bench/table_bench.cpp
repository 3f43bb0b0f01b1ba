// Laying out a table and scrolling it through its whole length, one visible
// height at a time: 10,000 rows against 1,000, per row. Layout cost follows
// the rows in view, not the table's length, when the ratio line stays near 1
// (goal: at most 1.5).
//
// The same with automatic row heights, where every row is measured when it is
// first shown and the rows below it move: 100,000 rows against 1,000, per
// scroll step (goal: at most 1.5).
#include <velotra/platform/UI/TableView.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

#include <map>
#include <memory>
#include <string>

using namespace velotra::platform;

namespace {

class Label : public TableViewCell {
public:
    std::shared_ptr<View> text;
    void initialize() override {
        text = std::make_shared<View>(Rect::make(16, 8, 200, 28));
        contentView()->addSubview(text);
    }
};

// A cell whose fitting height differs from the estimate, by row.
class Measured : public Label {
public:
    double fittingHeight(double) const override { return 36 + (tag() % 3) * 20; }
};

class Rows : public TableViewDataSource {
public:
    int rows = 0;
    int numberOfRows(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCell(ip.row % 4 == 0 ? "header" : "label", ip);
        cell->setTag(ip.row);
        return cell;
    }
};

void BM_ScrollTable(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto rows = std::make_shared<Rows>();
    rows->rows = count;
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    table->registerCell<Label>("label");
    table->registerCell<Label>("header");
    table->setDataSource(rows);
    for (auto _ : state) {
        table->setContentOffset({0, 0});
        table->reloadData();
        table->layoutIfNeeded();
        const double end = table->contentSize().height - table->bounds().height();
        for (double y = 0; y < end; y += 300) {
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
        }
        table->setContentOffset({0, end});
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ScrollTable)->Arg(1000)->Arg(10000);

// Scroll steps of one pass through an automatic table, by row count.
std::map<int, double>& automaticSteps() {
    static std::map<int, double> steps;
    return steps;
}

void BM_ScrollAutomaticRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto rows = std::make_shared<Rows>();
    rows->rows = count;
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    table->registerCell<Measured>("label");
    table->registerCell<Measured>("header");
    table->setRowHeight(TableView::kAutomaticDimension);
    table->setEstimatedRowHeight(44);
    table->setDataSource(rows);
    int steps = 0;
    for (auto _ : state) {
        table->setContentOffset({0, 0});
        table->reloadData();  // every row is measured again
        table->layoutIfNeeded();
        steps = 0;
        for (double y = 0; y < table->contentSize().height - table->bounds().height(); y += 300, ++steps) {
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
        }
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    automaticSteps()[count] = steps;
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_ScrollAutomaticRows)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_ScrollTable/10000") / 10000,
                                                  r.cpu("BM_ScrollTable/1000") / 1000,
                                                  " (layout and scroll per row, 10,000 / 1,000 rows; goal <= 1.5)");
        const auto& steps = automaticSteps();
        if (steps.count(1000) && steps.count(100000))
            velotra::bench::RatioReporter::printRatio(
                "ratio: ", r.cpu("BM_ScrollAutomaticRows/100000") / steps.at(100000),
                r.cpu("BM_ScrollAutomaticRows/1000") / steps.at(1000),
                " (automatic row heights, per scroll step, 100,000 / 1,000 rows; goal <= 1.5)");
    });
}
