/*
 * Wires one editor bar's editing commands to menus, buttons and mouse gestures, and turns each of
 * them into calls on the EditorBar. The constructor builds the two pop-up menus, connects their
 * actions and the >>> button, and installs this object as event filter on the bar panel and on the
 * editor buttons: present ones now, later ones through buttonCreated. eventFilter sends bar events
 * to barEvent and editor-button events to buttonEvent. A right click on a button selects it and
 * opens the rename/delete menu, while a right-button drag past the threshold runs a drag whose
 * data names the editor, and a drop moves that editor in the bar. Insert, rename and delete each
 * save through SaveSpeedBar, which can throw; nothing here catches it.
 */
#include "EditorBarCommands.h"

#include "EditorBar.h"
#include "Prompt.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Format of a button drag's payload; draggedEditor reads back only data that carries it.
const QString MimeType = QStringLiteral("application/x-tarnwick-editor-button");
// Pixels the pointer must move from the first right-button move, on either axis, before a drag
// starts.
constexpr int DragThreshold = 10;

// Adds a menu action, which the menu owns, and gives it the object name passed in.
QAction* addItem(QMenu* menu, const QString& name, const QString& text)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    return item;
}

} // namespace

// SQL bar values in the field order of EditorBarCommandNames: rename prompt, insert menu and item,
// bar menu, then rename, delete and hint items.
EditorBarCommandNames EditorBarCommandNames::sql()
{
    return {QStringLiteral("Enter a new name for the sql \"%1\""),
            QStringLiteral("PopupSpeedBarInsertSql"),
            QStringLiteral("PopupSpeedBarInsertSqlItem"),
            QStringLiteral("PopupSpeedBarSql"),
            QStringLiteral("RenameAbaSql"),
            QStringLiteral("DeleteAbaSql"),
            QStringLiteral("UseRightbuttontomove1")};
}

// Script bar values; brace initialisation fills the fields in declaration order, so this order
// must match the struct.
EditorBarCommandNames EditorBarCommandNames::script()
{
    return {QStringLiteral("Enter a new name for \"%1\""),
            QStringLiteral("PopupSpeedBarInsertScript"),
            QStringLiteral("PopupSpeedBarInsertScriptItem"),
            QStringLiteral("PopupSpeedBarScript"),
            QStringLiteral("RenameAbaScript"),
            QStringLiteral("deleteAbaScript"),
            QStringLiteral("MenuItem4")};
}

EditorBarCommands::EditorBarCommands(EditorBar& bar, Prompt& prompt, EditorBarCommandNames names,
                                     QObject* parent)
    : QObject(parent), FBar(bar), FPrompt(prompt), FNames(std::move(names))
{
    // Both menus are children of the bar panel, so the panel's lifetime bounds theirs.
    QWidget* panel = FBar.bar();
    FPopupInsert = new QMenu(panel);
    FPopupInsert->setObjectName(FNames.insertMenu);
    FInsertItem = addItem(FPopupInsert, FNames.insertItem, QStringLiteral("New Button"));

    FPopupBar = new QMenu(panel);
    FPopupBar->setObjectName(FNames.menu);
    FRenameItem = addItem(FPopupBar, FNames.renameItem, QStringLiteral("Rename"));
    FDeleteItem = addItem(FPopupBar, FNames.deleteItem, QStringLiteral("Delete"));
    FPopupBar->addSeparator();
    FHintItem = addItem(FPopupBar, FNames.hintItem, QStringLiteral("You can use right button to move ;-)"));

    connect(FInsertItem, &QAction::triggered, this, &EditorBarCommands::PopupSpeedBarInsertItemClick);
    connect(FRenameItem, &QAction::triggered, this, &EditorBarCommands::RenameAbaClick);
    connect(FDeleteItem, &QAction::triggered, this, &EditorBarCommands::DeleteAbaClick);
    connect(FHintItem, &QAction::triggered, this, &EditorBarCommands::HintItemClick);
    // The >>> button only opens the insert menu at the pointer; no editor is made until its item
    // is chosen.
    connect(FBar.BtnNew(), &QToolButton::clicked, this, &EditorBarCommands::BtnNewClick);
    // PreventContextMenu keeps a right click on >>> from being handed on to the bar panel, whose
    // filter would otherwise open the insert menu there.
    FBar.BtnNew()->setContextMenuPolicy(Qt::PreventContextMenu);

    // The panel takes drops for the free area right of the buttons; each button takes its own
    // drops through attachButton.
    panel->setAcceptDrops(true);
    panel->installEventFilter(this);
    // Buttons made later get the filter through buttonCreated; the loop covers those that exist
    // now and skips empty slots.
    connect(&FBar, &EditorBar::buttonCreated, this, &EditorBarCommands::attachButton);
    for (int i = 0; i < FBar.slotCount(); ++i)
        if (QToolButton* b = FBar.button(i))
            attachButton(b);

    // The real drag is the default; setDragStarter can replace it.
    FDragStarter = [this](QToolButton* b) { startDrag(b); };
}

void EditorBarCommands::addInsertMenuPanel(QWidget* panel)
{
    // Only this panel's context-menu events are used; eventFilter ignores its other events.
    FInsertPanel = panel;
    panel->installEventFilter(this);
}

void EditorBarCommands::attachButton(QToolButton* button)
{
    button->setAcceptDrops(true);
    button->installEventFilter(this);
}

void EditorBarCommands::BtnNewClick()
{
    FPopupInsert->popup(QCursor::pos());
}

void EditorBarCommands::PopupSpeedBarInsertItemClick()
{
    const QString name =
        FPrompt.inputText(QStringLiteral("Enter a new speed button name"), QString()).value_or(QString());
    // Cancel gives an empty name here, so it leaves the bar untouched, like an empty answer.
    if (name.isEmpty())
        return;
    // The save runs while the old editor is still current, so the visible text is kept as that
    // editor's before the view turns to the new, empty one.
    FBar.SaveSpeedBar();
    // The new editor takes the next slot number, counting the empty slots of deleted editors: with
    // slots 0 to 3 and slot 1 deleted, slotCount is 4, so the new editor is number 4.
    const int s = FBar.slotCount();
    FBar.growSlots(s + 1);
    FBar.setCurrent(s);
    FBar.SpeedBtnCreate(name, s);
    // Shows the new editor's empty buffer; the editor itself is stored only by a later save.
    FBar.LoadSQL();
}

void EditorBarCommands::RenameAbaClick()
{
    const int current = FBar.current();
    // Does nothing when the current number has no button, such as the slot of a deleted editor.
    if (!FBar.button(current))
        return;
    const QString name = FBar.caption(current);
    // Cancel gives back the name shown, so the bar is saved all the same.
    const QString answer = FPrompt.inputText(FNames.renamePrompt.arg(name), name).value_or(name);
    // An empty answer is refused, so this command never sets a caption to empty.
    if (answer.isEmpty())
        return;
    FBar.setCaption(current, answer);
    FBar.SaveSpeedBar();
}

void EditorBarCommands::DeleteAbaClick()
{
    // At least one editor must stay; the count is checked before the question is asked.
    if (FBar.editorCount() == 1) {
        FPrompt.information(QStringLiteral("Not possible to erase all buttons."));
        return;
    }
    const int current = FBar.current();
    if (!FBar.button(current))
        return;
    if (!FPrompt.askYesNo(QStringLiteral("Are you sure you want to delete speed button \"%1\" ?")
                              .arg(FBar.caption(current))))
        return;
    // The position is read before removeEditor empties the entry, so the search for the next
    // editor starts where the deleted one stood.
    const qsizetype p = FBar.order().indexOf(QString::number(current));
    FBar.removeEditor(current);
    const QStringList& order = FBar.order();
    // Next current: the nearest editor to the left, else the first one in the bar. Example: order
    // 0, 2, 3 with 2 deleted leaves 0, an empty entry, 3, and 0 is chosen; deleting 0 instead
    // leaves an empty entry, 2, 3, and 2 is chosen.
    int next = -1;
    for (qsizetype i = p - 1; i >= 0 && next < 0; --i)
        if (!order.at(i).isEmpty())
            next = order.at(i).toInt();
    for (qsizetype i = 0; i < order.size() && next < 0; ++i)
        if (!order.at(i).isEmpty())
            next = order.at(i).toInt();
    FBar.setCurrent(next);
    // The deleted editor's text leaves the visible editor before the save keeps it.
    FBar.LoadSQL();
    FBar.SaveSpeedBar();
    // Reloading rebuilds the bar from what was just saved, which drops the emptied slot.
    FBar.LoadSpeedBar();
}

void EditorBarCommands::SpeedButtonMouseUp(QToolButton* button, const QPoint& globalPos)
{
    // Checks and selects the button first, so Rename and Delete act on the editor under the
    // pointer.
    button->setChecked(true);
    FBar.SpeedButtonClick(button);
    FPopupBar->popup(globalPos);
}

void EditorBarCommands::SpeedButtonMouseMove(QToolButton* button, const QPoint& pos)
{
    // The first right-button move only arms the gesture: it records the origin and selects the
    // button, as a click would.
    if (!FDragArmed) {
        FDragArmed = true;
        FDragOrigin = pos;
        button->setChecked(true);
        FBar.SpeedButtonClick(button);
        return;
    }
    // Example: origin (5,5) with the pointer at (14,5) is still below the threshold; at (15,5) the
    // x distance reaches 10 and the drag starts.
    if (qAbs(pos.x() - FDragOrigin.x()) < DragThreshold && qAbs(pos.y() - FDragOrigin.y()) < DragThreshold)
        return;
    // Marking the gesture dragged makes the release skip the menu and makes later moves do nothing
    // until the next right press.
    FDragArmed = false;
    FDragged = true;
    FDragStarter(button);
}

QMimeData* EditorBarCommands::dragData(int editor) const
{
    auto* data = new QMimeData;
    // The process and the bar are part of it, so a button never lands on another bar.
    data->setData(MimeType, QStringLiteral("%1:%2:%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(FBar.config().keyName)
                                .arg(editor)
                                .toUtf8());
    return data;
}

int EditorBarCommands::draggedEditor(const QMimeData* data) const
{
    if (!data || !data->hasFormat(MimeType))
        return -1;
    const QStringList parts = QString::fromUtf8(data->data(MimeType)).split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != QString::number(QCoreApplication::applicationPid()) ||
        parts.at(1) != FBar.config().keyName)
        return -1;
    bool ok = false;
    const int editor = parts.at(2).toInt(&ok);
    // A number without a button, such as an editor deleted since the drag began, also gives -1.
    return ok && FBar.button(editor) ? editor : -1;
}

bool EditorBarCommands::SpeedButtonDragOver(const QMimeData* data) const
{
    return draggedEditor(data) >= 0;
}

bool EditorBarCommands::SpeedBarDragOver(const QMimeData* data, const QPoint& posInBar) const
{
    // A drop on the bar itself must lie right of the >>> button's width, measured from the bar's
    // left edge; nearer that edge it is refused.
    return draggedEditor(data) >= 0 && posInBar.x() > FBar.BtnNew()->width();
}

void EditorBarCommands::SpeedButtonDragDrop(int dragged, QToolButton* target)
{
    // On the free part of the bar the editor goes to the right end; moveEditor's result is not
    // used.
    FBar.moveEditor(dragged, target ? FBar.numberOf(target) : -1);
}

void EditorBarCommands::startDrag(QToolButton* button)
{
    // The drag is parented to the button, and exec returns only when the drop or cancel ends it.
    auto* drag = new QDrag(button);
    drag->setMimeData(dragData(FBar.numberOf(button)));
    drag->setPixmap(button->grab());
    drag->exec(Qt::MoveAction);
}

bool EditorBarCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The bar panel is tested first; the >>> button is neither the panel nor an editor button, so
    // its events pass untouched.
    if (watched == FBar.bar())
        return barEvent(event);
    if (watched == FInsertPanel && event->type() == QEvent::ContextMenu) {
        FPopupInsert->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // Only buttons this bar knows as editors are handled; numberOf gives -1 for any other.
    if (auto* button = qobject_cast<QToolButton*>(watched); button && FBar.numberOf(button) >= 0)
        return buttonEvent(button, event);
    return false;
}

bool EditorBarCommands::buttonEvent(QToolButton* button, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A right press starts a fresh gesture; returning false still lets the button see the
        // press.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            FDragArmed = false;
            FDragged = false;
        }
        return false;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a move with the right button alone held and no Shift, Ctrl or Alt is taken; any
        // other move reaches the button as usual.
        if (mouse->buttons() != Qt::RightButton ||
            (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (!FDragged)
            SpeedButtonMouseMove(button, mouse->position().toPoint());
        // Moves after a drag has begun are taken without effect.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        // Read before the reset, so a release that ends a drag opens no menu.
        const bool dragged = FDragged;
        FDragArmed = false;
        FDragged = false;
        if (!dragged)
            SpeedButtonMouseUp(button, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Acceptance alone decides whether a drop is allowed here; the event is taken either way.
        drag->setAccepted(SpeedButtonDragOver(drag->mimeData()));
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int dragged = draggedEditor(drop->mimeData());
        // A drop with foreign data is taken by the filter but not accepted, so the drag's source
        // sees it refused.
        if (dragged >= 0) {
            drop->acceptProposedAction();
            SpeedButtonDragDrop(dragged, button);
        }
        return true;
    }
    default:
        return false;
    }
}

bool EditorBarCommands::barEvent(QEvent* event)
{
    switch (event->type()) {
    // A right click anywhere on the bar panel opens the insert menu.
    case QEvent::ContextMenu:
        FPopupInsert->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->setAccepted(SpeedBarDragOver(drag->mimeData(), drag->position().toPoint()));
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (SpeedBarDragOver(drop->mimeData(), drop->position().toPoint())) {
            drop->acceptProposedAction();
            // draggedEditor is read again here; SpeedBarDragOver has already shown it is not
            // negative.
            SpeedButtonDragDrop(draggedEditor(drop->mimeData()), nullptr);
        }
        return true;
    }
    default:
        return false;
    }
}
