// Time to save and to load the Script tab's text kept line by line in the settings file, for
// scripts of growing length; each figure is the best of the rounds.
//
// usage: bench_settings [rounds] [lines...]      (default: 3 rounds; 5000 20000 200000 lines)
#include "ScriptText.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// Processor time of this process: on a shared machine the clock on the wall counts the others too.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    QList<int> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << args.at(i).toInt();
    if (sizes.isEmpty())
        sizes = {5000, 20000, 200000};

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    std::printf("%10s %10s %10s %10s %10s %10s\n", "lines", "file (MB)", "save (s)", "load (s)", "save cpu",
                "load cpu");
    for (const int count : sizes) {
        QStringList lines;
        lines.reserve(count);
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("insert into customer values (%1, 'name %1', 'city');").arg(i);
        const QString path = dir.filePath(QStringLiteral("settings-%1.json").arg(count));
        double bestSave = std::numeric_limits<double>::max();
        double bestLoad = std::numeric_limits<double>::max();
        double bestSaveCpu = bestSave;
        double bestLoadCpu = bestLoad;
        for (int r = 0; r < rounds; ++r) {
            SettingsStore store(path);
            QElapsedTimer timer;
            timer.start();
            double cpu = cpuSeconds();
            try {
                ScriptText::save(store, lines);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%d lines: %s\n", count, e.what());
                return 1;
            }
            bestSave = std::min(bestSave, timer.nsecsElapsed() / 1e9);
            bestSaveCpu = std::min(bestSaveCpu, cpuSeconds() - cpu);
            timer.restart();
            cpu = cpuSeconds();
            const QStringList loaded = ScriptText::load(store);
            bestLoad = std::min(bestLoad, timer.nsecsElapsed() / 1e9);
            bestLoadCpu = std::min(bestLoadCpu, cpuSeconds() - cpu);
            if (loaded != lines) {
                std::fprintf(stderr, "%d lines: the loaded text differs\n", count);
                return 1;
            }
        }
        std::printf("%10d %10.1f %10.3f %10.3f %10.3f %10.3f\n", count,
                    QFileInfo(path).size() / (1024.0 * 1024.0), bestSave, bestLoad, bestSaveCpu, bestLoadCpu);
    }
    return 0;
}
