// The real program (its whole run, as main has it) with work in progress once the window shows:
// the SQL editor holds TARNWICK_TEST_SQL, which has run (a query leaves its cursor open), and the
// table filter holds TARNWICK_TEST_FILTER. Prints "ready" and runs until it is told to end.
#include "ProgramRun.h"
#include "TAppMain.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    return runProgram(argc, argv, [](TAppMain& window) {
        window.ui().Editors->MemoSql->setText(qEnvironmentVariable("TARNWICK_TEST_SQL"));
        window.ui().Catalog->EditFilter->setText(qEnvironmentVariable("TARNWICK_TEST_FILTER"));
        window.ui().ActionExecute->trigger();
        QStringList tabs;
        QTabWidget* pages = window.ui().Results;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                tabs << pages->tabText(i);
        std::printf("ready: %s\n", qPrintable(tabs.join(QStringLiteral(", "))));
        std::fflush(stdout);
    });
}
