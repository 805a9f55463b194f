// The data grid over 100,000 local rows: painting while scrolling, the footer
// sums, and the exports of every row. Run with QT_QPA_PLATFORM=offscreen.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

using namespace platform;

namespace {

// Row count of the local dataset that every benchmark shares.
constexpr int kRows = 100000;

struct Fixture {
    Fixture() {
        FieldDef je{QStringLiteral("JE"), FieldType::Float};
        je.displayFormat = QStringLiteral("#,0.00");
        FieldDef sl{QStringLiteral("SL"), FieldType::Float};
        sl.displayFormat = QStringLiteral("#,0.###");
        ds.addFieldDef({QStringLiteral("BH"), FieldType::WideString, 20});
        ds.addFieldDef({QStringLiteral("PM"), FieldType::WideString, 40});
        ds.addFieldDef(sl);
        ds.addFieldDef(je);
        ds.createDataSet();
        // The 100,000 appends run between disableControls and enableControls, and the grid is
        // bound to the data only after them.
        ds.disableControls();
        for (int i = 0; i < kRows; ++i) {
            ds.append();
            // Code is the row number padded to six digits: row 42 gives A000042.
            ds.setValue(QStringLiteral("BH"), QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')));
            ds.setValue(QStringLiteral("PM"), QStringLiteral("货品名称 %1").arg(i % 977));
            // SL cycles through 0 to 12, and JE is SL times 12.5, so row 12 has SL 12 and JE 150.
            ds.setValue(QStringLiteral("SL"), i % 13);
            ds.setValue(QStringLiteral("JE"), (i % 13) * 12.5);
            ds.post();
        }
        ds.enableControls();
        ds.first();
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        grid.setColumnsFromFields();
        // JE and SL are the summed footer columns.
        grid.setSumFooters(QStringLiteral("JE"), {QStringLiteral("SL")});
        grid.setLedgerForAmountColumns();
        grid.resize(900, 600);
        grid.show();
        // Lets the shown grid handle its pending events before any benchmark times it.
        QApplication::processEvents();
    }
    ClientDataSet ds;
    DataSource source;
    DataGrid grid;
};

Fixture& fixture() {
    // Built on first use and never destroyed, so every benchmark shares one filled grid.
    static Fixture* f = new Fixture;
    return *f;
}

void BM_ScrollAndPaint(benchmark::State& state) {
    Fixture& f = fixture();
    QScrollBar* bar = f.grid.verticalScrollBar();
    auto* rng = QRandomGenerator::global();
    for (auto _ : state) {
        // bounded(max + 1) picks any scroll position from 0 to maximum inclusive.
        bar->setValue(int(rng->bounded(bar->maximum() + 1)));
        f.grid.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMillisecond);

void BM_FooterSums(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.grid.refreshFooter();
        // The footer value is read so that the refresh work cannot be optimized away.
        benchmark::DoNotOptimize(f.grid.footerSum(3));
    }
}
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    Fixture& f = fixture();
    QTemporaryDir dir;
    // The benchmark argument carries the export format as an int, once as Csv and once as Xlsx.
    const auto format = ExportFormat(state.range(0));
    for (auto _ : state) {
        // The table source is built inside the loop, so its construction counts in each export.
        const auto table = f.grid.tableSource();
        // Every iteration writes to the same path in the temporary folder.
        benchmark::DoNotOptimize(writeExport(*table, format, dir.filePath(QStringLiteral("out"))));
    }
}
BENCHMARK(BM_Export)->Arg(int(ExportFormat::Csv))->Arg(int(ExportFormat::Xlsx))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform unless one is already set.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
