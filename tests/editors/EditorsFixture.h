#pragma once

#include "EditorsController.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QTabWidget;
class QsciScintilla;

// A home folder of its own for one test: XDG_CONFIG_HOME and XDG_DATA_HOME point into a
// temporary folder while it lives, so the real settings file and editor files are used there.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    bool isValid() const { return FDir.isValid(); }
    QString dataFolder() const; // <XDG data>/tarnwick
    QString textFile(const QString& name) const { return dataFolder() + QLatin1Char('/') + name; }
    // The text of an editor file as the program reads it; nullopt when missing.
    std::optional<QString> readText(const QString& name) const;
    void writeRaw(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir FDir;
    QByteArray FOldConfig;
    QByteArray FOldData;
};

// One run of the window: the widgets the main window gives the editor workspace, the settings
// store at its default place, and the controller over them.
// What the window's keys asked of the other subsystems.
struct RecordedKeyTargets : EditorKeyTargets
{
    void runLine(int line) override { execRow << line; }
    void showSelectedTable() override { ++listClicks; }

    QList<int> execRow;
    int listClicks = 0;
};

class EditorsWindow
{
public:
    EditorsWindow();
    ~EditorsWindow();

    // What start-up and close call, in their order.
    void start();
    void shutdown();
    // Shows the window, makes it the active one and installs the key preview on the application.
    bool showWithKeys();

    EditorBar& sql() { return editors->barSql(); }
    EditorBar& script() { return editors->barScript(); }
    // The editor of a bar whose button shows this caption; -1 when none.
    static int numberOf(const EditorBar& bar, const QString& caption);
    static QToolButton* buttonOf(const EditorBar& bar, const QString& caption);
    static QString text(const QsciScintilla* editor);
    // The captions of the buttons that are down (a radio group has exactly one).
    static QStringList downCaptions(const EditorBar& bar);

    SettingsStore store;
    ScriptedPrompt prompt;
    QMainWindow window;
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
    QWidget* TabSheetInsertUpdate = nullptr;
    QWidget* SpeedBarSql = nullptr;
    QWidget* SpeedBarScript = nullptr;
    QWidget* PanelParamBy = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QsciScintilla* MemoMetadata = nullptr;
    QsciScintilla* MemoInsertUpdate = nullptr;
    QLabel* LabelPosicao = nullptr;
    QListWidget* ListTables = nullptr;
    QAction* ActionExecute = nullptr;
    QAction* ActionDetails = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionUpdate = nullptr;
    RecordedKeyTargets keyTargets;
    std::unique_ptr<EditorsController> editors;
};

// Reading and seeding the settings store the way a test states its cases.
namespace StoreView {

// The "Caption" of subkeys "00", "01", … of the key, up to the first missing subkey;
// "(no caption)" for a subkey without one.
QStringList captions(SettingsStore& store, const QString& key);
std::optional<int> defaultValue(SettingsStore& store, const QString& key);
QStringList subKeys(SettingsStore& store, const QString& path);
QStringList valueNames(SettingsStore& store, const QString& path);
QString readString(SettingsStore& store, const QString& path, const QString& name);
bool keyExists(SettingsStore& store, const QString& path);

// A stored bar: subkey name → caption (nullopt: a subkey without "Caption").
using Subkeys = std::map<QString, std::optional<QString>>;
void seedBar(SettingsStore& store, const QString& key, const Subkeys& subkeys,
             std::optional<int> defaultValue);
void seedValues(SettingsStore& store, const QString& path, const std::map<QString, QString>& values);

} // namespace StoreView
