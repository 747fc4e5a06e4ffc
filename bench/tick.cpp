// The cost of one bell tick with 40 enabled slots, on the simulated port, offscreen: a
// normal tick (no slot matches, not a stop second), a stop tick, and a tick that rings
// followed by the stop tick that ends the ring.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "fonts.h"
#include "ui_test_support.h"

namespace {

// The main window over a Baza.db whose 40 slots all ring, none of them at 8:30:05.
struct TTickBench {
    TTickBench() {
        Timetable timetable;
        for (size_t i = 0; i < 40; ++i) {
            timetable.times.at(i) =
                std::to_string(9 + i / 4) + ":" + std::to_string(10 + i) + ":00";
            timetable.flags.at(i) = true;
        }
        timetable.times.at(0) = "8:30:00";
        WriteDatabase(timetable);
        program = std::make_unique<TProgramFixture>(false);
    }
    void At(int hour, int minute, int second) { program->SetTime(hour, minute, second); }
    void Tick() {
        program->form->Timer1Timer();
        if (program->platform.Calls().size() > 10000) {
            program->platform.ClearCalls();
        }
    }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
};

void BM_NormalTick(benchmark::State& state) {
    TTickBench bench;
    bench.At(8, 30, 5);
    for (auto _ : state) {
        bench.Tick();
    }
}
BENCHMARK(BM_NormalTick);

void BM_StopTick(benchmark::State& state) {
    TTickBench bench;
    bench.At(8, 30, 1);
    for (auto _ : state) {
        bench.Tick();
    }
}
BENCHMARK(BM_StopTick);

// Two ticks per iteration: 8:30:00 switches the line on, 8:30:01 switches it off.
void BM_RingAndStopTicks(benchmark::State& state) {
    TTickBench bench;
    for (auto _ : state) {
        bench.At(8, 30, 0);
        bench.Tick();
        bench.At(8, 30, 1);
        bench.Tick();
    }
    if (bench.program->platform.DataRegister(0x378) != 0) {
        state.SkipWithError("the bell line was left on");
    }
}
BENCHMARK(BM_RingAndStopTicks);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
