// The real main window on the XDG folders of the environment: types the first argument into the
// SQL editor with real key events, prints "typed" and runs until it is killed.
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TAppMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SettingsStore store;
    ScriptedPrompt prompt;
    TAppMain window(store, prompt, QString());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    QsciScintilla* memo = window.ui().Editors->MemoSql;
    memo->setFocus();
    QTest::keyClicks(memo, QString::fromLocal8Bit(argv[1]));
    std::printf("typed\n");
    std::fflush(stdout);
    return app.exec();
}
