// Writes ever newer generations to a settings file until killed; used by tst_settings_crash.
// Usage: settings_crash_writer <settings file> <stale lock time in ms>
// Prints "ready" once its first write is on disk.
#include "SettingsStore.h"
#include "settings_crash_payload.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: settings_crash_writer <settings file> <stale lock ms>\n", stderr);
        return 2;
    }
    SettingsStore store(QString::fromLocal8Bit(argv[1]));
    store.setStaleLockTime(std::chrono::milliseconds(std::atoi(argv[2])));
    for (bool first = true;; first = false) {
        try {
            SettingsHandle h(store);
            h.openKey(QStringLiteral("\\Crash\\A"), true);
            const int generation = h.valueExists(QStringLiteral("Generation"))
                                       ? h.readInteger(QStringLiteral("Generation")) + 1
                                       : 1;
            h.writeInteger(QStringLiteral("Generation"), generation);
            h.writeString(QStringLiteral("Payload"), crashPayload(generation));
            h.openKey(QStringLiteral("\\Crash\\B"), true);
            h.writeInteger(QStringLiteral("Generation"), generation);
            h.flush();
        } catch (const SettingsError& e) {
            std::fprintf(stderr, "settings_crash_writer: %s\n", e.what());
            return 1;
        }
        if (first) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}
