#pragma once

#include "FbTestEnv.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TAppMain.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct MainWindowUi;

// Clicks the catalog's table list on the item of that text, scrolled into view first, as a user
// does; fails the running test when no single item has that text or the click did not select it.
void clickCatalogTable(const MainWindowUi& ui, const QString& item);

// The real main window on an embedded database of the test's own, started as a user starts it:
// the settings name the database as the start-up profile, and the window connects on start.
// A test class derives from it after QObject and calls its steps from its own slots; each step
// returns what went wrong, so the test fails with that message (only that test).
class MainWindowFixture
{
public:
    MainWindowFixture() = default;
    // Closes a window still open and removes the database's folder.
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

protected:
    // For initTestCase: points XDG_CONFIG_HOME and XDG_DATA_HOME into the environment's folder,
    // makes the database and runs the statements on it. The file lies in <temp>/<folder>-<pid>:
    // profiles keep database paths in lower case, so that path has no capitals. make, when
    // given, creates the file in the environment's folder and returns its path. Returns why it
    // failed; empty when it did not.
    QString createDatabase(const QString& folder, const QString& file, const QStringList& statements,
                           const std::function<QString()>& make = {});

    // For init: a new settings file whose start-up profile of that name is the database, a new
    // scripted prompt, and the window over them. Returns why the window is not connected; empty
    // when it is.
    QString openWindow(const QString& profile);
    // Shows the window; false when it is not exposed.
    bool showWindow();

    // How cleanup ends the window: closed as the user closes it, closed as at a termination
    // signal (nothing asked), or destroyed without a close.
    enum class Closing { ByUser, ByTermination, Unclosed };
    // For cleanup: rolls back the user's transaction if it is open, ends the window and drops
    // the prompt and the settings. Returns the prompt's unexpected calls; empty when none.
    QString closeWindow(Closing how);

    FbTestEnv FEnv;
    QString FDir;
    QString FDb;
    std::unique_ptr<SettingsStore> FStore;
    std::unique_ptr<ScriptedPrompt> FPrompt;
    std::unique_ptr<TAppMain> FWindow;
};
