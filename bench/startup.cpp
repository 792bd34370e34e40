// Time from process start to the first shown main window, with a data folder
// of 20 000 orders, 500 games and 5 000 card holders (and, for comparison,
// an empty folder). The program runs with its hidden option
// --exit-after-show; the time is taken from starting the process until it
// reports the first show. Uses the display in DISPLAY when there is one,
// else the offscreen platform.
#include "app/demodata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Folder {
    QTemporaryDir dir;
    QTemporaryDir runtime;
};

Folder* BigFolder()
{
    static Folder* f = [] {
        auto* x = new Folder;
        kirvo::app::DemoSize size;
        size.orders = 20000;
        size.games = 500;
        size.cardHolders = 5000;
        kirvo::app::CreateDemoData(x->dir.path(), size);
        return x;
    }();
    return f;
}

Folder* EmptyFolder()
{
    static Folder* f = new Folder;
    return f;
}

void RunProgram(benchmark::State& state, Folder* folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder->runtime.path());
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    long long inProcess = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(KIRVO_PROGRAM),
                {QStringLiteral("--data-dir"), folder->dir.path(), QStringLiteral("--exit-after-show"),
                 QStringLiteral("--print-messages")});
        QByteArray out;
        while (!out.contains("kirvo: shown") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        p.waitForFinished(30000);
        if (!out.contains("kirvo: shown")) {
            state.SkipWithError("the program did not report its first show");
            return;
        }
        const int at = out.indexOf("shown ") + 6;
        inProcess = out.mid(at).split(' ').value(0).toLongLong();
        state.SetIterationTime(seconds);
    }
    state.counters["in_process_ms"] = double(inProcess);
}

void BM_StartupToFirstShow_Big(benchmark::State& state)
{
    RunProgram(state, BigFolder());
}
BENCHMARK(BM_StartupToFirstShow_Big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupToFirstShow_Empty(benchmark::State& state)
{
    RunProgram(state, EmptyFolder());
}
BENCHMARK(BM_StartupToFirstShow_Empty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
