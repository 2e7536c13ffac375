#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QToolButton;
class QWidget;
class QsciScintilla;
class SettingsStore;

// What tells the two bars apart.
struct EditorBarConfig
{
    QString keyName;       // subkey of the settings root: "SpeedButton" or "SpeedButtonScript"
    QString filePrefix;    // folder + "/TarnwickSelect" or "/TarnwickScript"
    QString newButtonName; // object name of the ">>>" button: "BtnNewSql" or "BtnNewScript"
};

// One bar of named editors over one visible editor: a ">>>" button, then one toggle button per
// named editor in bar order, all of them one radio group; each editor has a buffer of lines.
// Editors are known by their number, the slot of their button and buffer; a deleted editor
// leaves its slot empty until the bar is loaded again.
class EditorBar : public QObject
{
    Q_OBJECT
public:
    // bar: an empty widget with a horizontal layout; the bar's buttons are built in it.
    EditorBar(SettingsStore& store, QWidget* bar, QsciScintilla* memo, EditorBarConfig config,
              QObject* parent = nullptr);
    ~EditorBar() override;

    // Rebuilds the bar, buffers and current editor from the settings store and the text files.
    void LoadSpeedBar();
    // Keeps the visible text, then rewrites the bar's key and the text files that need it: an
    // editor's file is written only when its text changed or it moved to another position (then
    // with the file's own bytes when it was not edited). A file that could not be read at the
    // load is never written over. Throws SettingsError or EditorFileError; every file it could
    // write is written.
    void SaveSpeedBar();
    // Writes what changed since the last save: only the edited texts while the bar itself is as
    // stored, else the whole bar as SaveSpeedBar does. Throws like SaveSpeedBar.
    void saveChanges();
    // Something a save would write: an edited text, a new or moved editor.
    bool hasUnsavedChanges() const;
    // Why text files could not be read at the last load, one message each; cleared by the next load.
    const QStringList& readProblems() const { return FReadProblems; }
    // Creates editor Index (button at the right end, empty buffer) in its slot.
    void SpeedBtnCreate(const QString& SQLName, int Index);
    // Shows the current editor's buffer in the visible editor, caret at the start.
    void LoadSQL();
    // Copies the visible editor's lines into the current editor's buffer.
    void SaveSQL();
    // Switches the current editor to the one of Sender.
    void SpeedButtonClick(QAbstractButton* Sender);

    QWidget* bar() const { return FBar; }
    QsciScintilla* memo() const { return FMemo; }
    QToolButton* BtnNew() const { return FBtnNew; }
    const EditorBarConfig& config() const { return FConfig; }
    QString keyPath() const;

    int slotCount() const { return static_cast<int>(FButtons.size()); }
    QToolButton* button(int number) const;       // nullptr for an empty or missing slot
    const QStringList* buffer(int number) const; // nullptr for an empty or missing slot
    QString caption(int number) const;
    int numberOf(const QAbstractButton* button) const; // -1 when not an editor button of this bar
    // Editor numbers in decimal, left to right; an empty entry marks a deleted editor.
    const QStringList& order() const { return FOrder; }
    int editorCount() const;
    QStringList captions() const; // names in bar order
    int current() const { return FDefaultSQL; }
    void setCurrent(int number) { FDefaultSQL = number; }

    // Changes the commands make.
    void growSlots(int count);
    void setCaption(int number, const QString& caption);
    // Empties the editor's entry in the bar order and destroys its button and buffer.
    void removeEditor(int number);
    // Moves an editor just left of another one (before = -1: to the right end); false when
    // that leaves its place unchanged.
    bool moveEditor(int number, int before);

signals:
    void buttonCreated(QToolButton* button);
    // The visible editor was given the current editor's text.
    void shown();

private:
    void clearBar();
    void destroySlot(int number);
    void arrangeButtons();
    int widthFor(const QString& caption) const;

    SettingsStore& FStore;
    QWidget* FBar;
    QsciScintilla* FMemo;
    EditorBarConfig FConfig;
    QHBoxLayout* FLayout = nullptr;
    QToolButton* FBtnNew = nullptr;
    QButtonGroup* FGroup = nullptr;

    // What the text files on disk hold for an editor.
    struct SlotState
    {
        int stored = -1;      // the position whose file holds this editor's text; -1: none
        bool edited = false;  // the buffer differs from that file
        bool unknown = false; // that file could not be read: the buffer does not hold its text
    };
    QString textFile(int position) const;
    void saveTexts(QStringList& failures);

    std::vector<QToolButton*> FButtons;               // FButtonsSql / FButtonsScript
    std::vector<std::unique_ptr<QStringList>> FMemos; // FMemosSql / FMemosScript
    QStringList FOrder;                               // FOrderSql / FOrderScript
    int FDefaultSQL = 0;                              // FDefaultSQLSql / FDefaultSQLScript
    std::vector<SlotState> FState;
    QStringList FUnreadable; // files that could not be read at the last load
    QStringList FReadProblems;
    QHash<QString, QString> FRescue; // unreadable file -> where this session saves its typed text
};
