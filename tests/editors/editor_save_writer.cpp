// Saves a bar of editors again and again, each time with new texts, and prints the generation
// after every complete save. The crash test kills it at varied moments.
// Arguments: first generation. The settings and text files go to the XDG folders of the environment.
#include "EditorBar.h"
#include "SettingsStore.h"
#include "editor_crash_payload.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int first = QString::fromLocal8Bit(argv[1]).toInt();
    SettingsStore store;
    QWidget window;
    auto* bar = new QWidget(&window);
    new QHBoxLayout(bar);
    auto* memo = new QsciScintilla(&window);
    memo->setUtf8(true);
    EditorBar editors(store, bar, memo,
                      {QStringLiteral("SpeedButton"),
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/tarnwick/TarnwickSelect"),
                       QStringLiteral("BtnNewSql")});
    editors.growSlots(CrashEditors);
    for (int e = 0; e < CrashEditors; ++e)
        editors.SpeedBtnCreate(QStringLiteral("E%1").arg(e), e);
    try {
        for (int generation = first;; ++generation) {
            for (int e = 0; e < CrashEditors; ++e) {
                editors.setCurrent(e);
                memo->setText(crashPayload(generation, e));
                editors.SaveSQL();
            }
            editors.SaveSpeedBar();
            std::printf("%d\n", generation);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "editor_save_writer: %s\n", e.what());
        return 3;
    }
}
