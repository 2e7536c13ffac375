#include "ProgramRun.h"

#include "EditorsController.h"
#include "FbShutdown.h"
#include "QtPrompt.h"
#include "SettingsStore.h"
#include "TAppMain.h"
#include "TarnwickApplication.h"
#include "TfrmSplash.h"
#include "Translations.h"

#include <QTimer>
#include <memory>

int runProgram(int& argc, char** argv, const std::function<void(TAppMain&)>& shown)
{
    TarnwickApplication app(argc, argv);
    installTranslations(app);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    SettingsStore store;
    QtPrompt prompt(nullptr);
    app.setPrompt(&prompt);

    // A terminate signal may come while the window is still being made (a dialog of the
    // start-up waits): it ends those dialogs at once and the program after the start-up.
    // Later it closes the window the normal way without questions: the values are saved first,
    // then the connection is closed on this thread, then the event loop ends.
    TAppMain* running = nullptr;
    bool terminated = false;
    QObject::connect(&app, &TarnwickApplication::terminationRequested, &app, [&running, &terminated] {
        terminated = true;
        if (running)
            running->closeForTermination();
        QCoreApplication::exit(0);
    });

    auto splash = std::make_unique<TfrmSplash>();
    splash->showAndPaint();
    const QStringList args = QCoreApplication::arguments();
    TAppMain window(store, prompt, args.size() > 1 ? args.at(1) : QString());
    prompt.setParentWidget(&window);
    splash.reset();
    if (terminated) {
        window.closeForTermination();
        return 0;
    }
    running = &window;

    // After the first attach the client library owns SIGTERM/SIGINT; the signal comes back to
    // us through this handler, on another thread: it only queues the termination.
    fb::setShutdownSignalHandler([] { TarnwickApplication::requestTermination(); });
    window.show();

    QTimer::singleShot(0, &window, [&store, &prompt, &window] {
        const QString notice = store.takeRecoveryNotice();
        if (!notice.isEmpty())
            prompt.warning(notice);
        const QStringList unreadable = window.editors().readProblems();
        if (!unreadable.isEmpty())
            prompt.warning(unreadable.join(QStringLiteral("\n\n")));
        const QString writeError = store.takeWriteError();
        if (!writeError.isEmpty())
            prompt.error(writeError); // says itself what failed: unreadable, locked, not written
    });
    if (shown)
        shown(window);
    return app.exec();
}
