/*
 * A dialog with two lists, where items move between Available and Chosen by the arrow buttons or
 * by double-click. Each item carries a rank set in the constructor. moveItem uses it to put an
 * item back into Available at its ranked place, while items moved to Chosen are appended, so
 * Chosen keeps the user's order. updateButtons runs after every move and every selection change,
 * so each arrow is enabled only when it has something to move. chosenItems reads Chosen's final
 * order.
 */
#include "TwoListChooser.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Each item remembers its rank in the original offering so it can go back there.
constexpr int RankRole = Qt::UserRole + 1;

QListWidget* makeList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setToolTip(tip);
    // Without autoDefault, Enter inside the dialog goes to OK rather than to whichever arrow
    // button has focus.
    button->setAutoDefault(false);
    return button;
}

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

TwoListChooser::TwoListChooser(const QString& title, const QStringList& available, const QStringList& chosen,
                               QWidget* parent)
    : QDialog(parent), FAvailable(makeList(this, QStringLiteral("availableList"))),
      FChosen(makeList(this, QStringLiteral("chosenList"))),
      FAvailableCaption(new QLabel(tr("Available:"), this)), FChosenCaption(new QLabel(tr("Chosen:"), this)),
      FAdd(makeButton(this, QStringLiteral(">"), tr("Add the selected items"))),
      FAddAll(makeButton(this, QStringLiteral(">>"), tr("Add all items"))),
      FRemove(makeButton(this, QStringLiteral("<"), tr("Remove the selected items"))),
      FRemoveAll(makeButton(this, QStringLiteral("<<"), tr("Remove all items")))
{
    setWindowTitle(title);

    // A chosen text is left out of Available. A chosen text missing from available still shows in
    // Chosen, and duplicates in available each get their own item.
    const QSet<QString> chosenSet(chosen.begin(), chosen.end());
    int rank = 0;
    for (const QString& text : available) {
        if (chosenSet.contains(text))
            continue;
        auto* item = new QListWidgetItem(text, FAvailable);
        // Worked example: available [A,B,C] with chosen [B] gives A rank 0 and C rank 1, then B
        // rank 2. Removing B therefore puts it after C, not back between A and C.
        item->setData(RankRole, rank++);
    }
    for (const QString& text : chosen) {
        auto* item = new QListWidgetItem(text, FChosen);
        item->setData(RankRole, rank++);
    }

    connect(FAdd, &QPushButton::clicked, this, [this] { moveSelected(FAvailable, FChosen); });
    connect(FAddAll, &QPushButton::clicked, this, [this] { moveAll(FAvailable, FChosen); });
    connect(FRemove, &QPushButton::clicked, this, [this] { moveSelected(FChosen, FAvailable); });
    connect(FRemoveAll, &QPushButton::clicked, this, [this] { moveAll(FChosen, FAvailable); });
    connect(FAvailable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveItem(item, FChosen); });
    connect(FChosen, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveItem(item, FAvailable); });
    connect(FAvailable, &QListWidget::itemSelectionChanged, this, &TwoListChooser::updateButtons);
    connect(FChosen, &QListWidget::itemSelectionChanged, this, &TwoListChooser::updateButtons);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch();
    for (QPushButton* button : {FAdd, FAddAll, FRemove, FRemoveAll})
        buttonColumn->addWidget(button);
    buttonColumn->addStretch();

    // okButton and cancelButton read this box, so it must exist before setButtonTexts is called.
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    // A buddy lets a mnemonic in the caption text move focus to its list.
    FAvailableCaption->setBuddy(FAvailable);
    FChosenCaption->setBuddy(FChosen);
    grid->addWidget(FAvailableCaption, 0, 0);
    grid->addWidget(FChosenCaption, 0, 2);
    grid->addWidget(FAvailable, 1, 0);
    grid->addLayout(buttonColumn, 1, 1);
    grid->addWidget(FChosen, 1, 2);
    grid->addWidget(FButtons, 2, 0, 1, 3);

    // Sets the starting state: with no selection, only the move-all arrows of non-empty lists are
    // enabled.
    updateButtons();
}

void TwoListChooser::setButtonTexts(const QString& ok, const QString& cancel)
{
    okButton()->setText(ok);
    cancelButton()->setText(cancel);
}

QPushButton* TwoListChooser::okButton() const
{
    return FButtons->button(QDialogButtonBox::Ok);
}

QPushButton* TwoListChooser::cancelButton() const
{
    return FButtons->button(QDialogButtonBox::Cancel);
}

void TwoListChooser::setListCaptions(const QString& available, const QString& chosen)
{
    FAvailableCaption->setText(available);
    FChosenCaption->setText(chosen);
}

QStringList TwoListChooser::availableItems() const
{
    return itemTexts(FAvailable);
}

QStringList TwoListChooser::chosenItems() const
{
    return itemTexts(FChosen);
}

void TwoListChooser::moveSelected(QListWidget* from, QListWidget* to)
{
    // Row order, not click order: a range picked bottom-up still moves top-down.
    QList<QListWidgetItem*> items;
    // The selected items are collected first, because each move takes an item out and shifts the
    // rows of the list being walked.
    for (int row = 0; row < from->count(); ++row) {
        if (from->item(row)->isSelected())
            items << from->item(row);
    }
    for (QListWidgetItem* item : items)
        moveItem(item, to);
}

void TwoListChooser::moveAll(QListWidget* from, QListWidget* to)
{
    // Row 0 is taken every time, since each take moves the rest up; the loop ends once the list is
    // empty. Items going to Chosen keep their order, and items going to Available each find their
    // ranked slot.
    while (from->count() > 0)
        moveItem(from->item(0), to);
}

void TwoListChooser::moveItem(QListWidgetItem* item, QListWidget* to)
{
    QListWidget* from = item->listWidget();
    // Does nothing for an item that no longer belongs to a list, or that is already in the target
    // list.
    if (from == nullptr || from == to)
        return;
    QListWidgetItem* taken = from->takeItem(from->row(item));
    int row = to->count();
    if (to == FAvailable) {
        const int rank = taken->data(RankRole).toInt();
        row = 0;
        // Stops at the first item whose rank is not lower, so Available stays sorted by rank as
        // long as it started that way.
        while (row < to->count() && to->item(row)->data(RankRole).toInt() < rank)
            ++row;
    }
    to->insertItem(row, taken);
    // Runs after each single move, because counts and selections change with it.
    updateButtons();
}

void TwoListChooser::updateButtons()
{
    FAdd->setEnabled(!FAvailable->selectedItems().isEmpty());
    FAddAll->setEnabled(FAvailable->count() > 0);
    FRemove->setEnabled(!FChosen->selectedItems().isEmpty());
    FRemoveAll->setEnabled(FChosen->count() > 0);
}
