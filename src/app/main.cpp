#include "FbShutdown.h"
#include "QtPrompt.h"
#include "SettingsStore.h"
#include "EditorsController.h"
#include "TAppMain.h"
#include "TarnwickApplication.h"
#include "TfrmSplash.h"
#include "Translations.h"

#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    installTranslations(app);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    SettingsStore store;
    QtPrompt prompt(nullptr);
    app.setPrompt(&prompt);

    // A terminate signal may come while the window is still being made (a dialog of the
    // start-up waits): it ends those dialogs at once and the program after the start-up.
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

    // After the first attach the client library owns SIGTERM/SIGINT; its shutdown
    // callback brings the signal back to us.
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
    return app.exec();
}
