#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class EditorBar;
class Prompt;
class QAction;
class QMenu;
class QMimeData;
class QToolButton;
class QWidget;

// The texts and object names that differ between the SQL bar and the script bar.
struct EditorBarCommandNames
{
    QString renamePrompt; // %1: the current name
    QString insertMenu;   // PopupSpeedBarInsert…
    QString insertItem;
    QString menu; // PopupSpeedBar…
    QString renameItem;
    QString deleteItem;
    QString hintItem;

    static EditorBarCommandNames sql();
    static EditorBarCommandNames script();
};

// The commands that shape one editor bar: new, rename and delete through pop-up menus, and
// reordering by dragging a button with the right mouse button.
class EditorBarCommands : public QObject
{
    Q_OBJECT
public:
    EditorBarCommands(EditorBar& bar, Prompt& prompt, EditorBarCommandNames names, QObject* parent = nullptr);

    // A right click on this panel opens the "New Button" menu too (the SQL bar's parameter panel).
    void addInsertMenuPanel(QWidget* panel);

    QMenu* PopupSpeedBarInsert() const { return FPopupInsert; }
    QMenu* PopupSpeedBar() const { return FPopupBar; }
    QAction* PopupSpeedBarInsertItem() const { return FInsertItem; }
    QAction* RenameAba() const { return FRenameItem; }
    QAction* DeleteAba() const { return FDeleteItem; }
    QAction* HintItem() const { return FHintItem; }

    void BtnNewClick();
    void PopupSpeedBarInsertItemClick();
    void RenameAbaClick();
    void DeleteAbaClick();
    void HintItemClick() {} // the item only tells the user about dragging

    // Mouse and drag handlers of the editor buttons and the bar.
    void SpeedButtonMouseUp(QToolButton* button, const QPoint& globalPos);
    void SpeedButtonMouseMove(QToolButton* button, const QPoint& pos);
    bool SpeedButtonDragOver(const QMimeData* data) const;
    bool SpeedBarDragOver(const QMimeData* data, const QPoint& posInBar) const;
    // target: the button dropped on, or nullptr for the free part of the bar.
    void SpeedButtonDragDrop(int dragged, QToolButton* target);

    // What a drag of an editor button carries; the receiver reads the editor number back
    // (-1 when the data is not a button of this bar).
    QMimeData* dragData(int editor) const;
    int draggedEditor(const QMimeData* data) const;

    // Runs the drag of a button; a test replaces the real drag, which needs a live pointer.
    void setDragStarter(std::function<void(QToolButton*)> starter) { FDragStarter = std::move(starter); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachButton(QToolButton* button);
    bool buttonEvent(QToolButton* button, QEvent* event);
    bool barEvent(QEvent* event);
    void startDrag(QToolButton* button);

    EditorBar& FBar;
    Prompt& FPrompt;
    EditorBarCommandNames FNames;
    QMenu* FPopupInsert = nullptr;
    QMenu* FPopupBar = nullptr;
    QAction* FInsertItem = nullptr;
    QAction* FRenameItem = nullptr;
    QAction* FDeleteItem = nullptr;
    QAction* FHintItem = nullptr;
    QWidget* FInsertPanel = nullptr;
    std::function<void(QToolButton*)> FDragStarter;
    // A right-button gesture: armed at its first move, dragged once it went past the threshold.
    bool FDragArmed = false;
    bool FDragged = false;
    QPoint FDragOrigin;
};
