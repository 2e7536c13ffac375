#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Picks an ordered subset: items move between "available" and "chosen" with
// ">" / ">>" / "<" / "<<" or a double click. Items join the end of the chosen list,
// so its order is the order the user picked them in; items sent back return to
// their original place in the available list.
class TwoListChooser : public QDialog
{
    Q_OBJECT
public:
    // An item given in both lists starts out chosen only.
    TwoListChooser(const QString& title, const QStringList& available, const QStringList& chosen,
                   QWidget* parent = nullptr);

    // Captions above the two lists (by default "Available:" and "Chosen:").
    void setListCaptions(const QString& available, const QString& chosen);
    // Texts of the OK and Cancel buttons.
    void setButtonTexts(const QString& ok, const QString& cancel);

    QStringList availableItems() const;
    QStringList chosenItems() const;

    QListWidget* availableList() const { return FAvailable; }
    QListWidget* chosenList() const { return FChosen; }
    QPushButton* addButton() const { return FAdd; }
    QPushButton* addAllButton() const { return FAddAll; }
    QPushButton* removeButton() const { return FRemove; }
    QPushButton* removeAllButton() const { return FRemoveAll; }
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

private:
    void moveSelected(QListWidget* from, QListWidget* to);
    void moveAll(QListWidget* from, QListWidget* to);
    void moveItem(QListWidgetItem* item, QListWidget* to);
    void updateButtons();

    QListWidget* FAvailable;
    QListWidget* FChosen;
    QLabel* FAvailableCaption;
    QLabel* FChosenCaption;
    QDialogButtonBox* FButtons = nullptr;
    QPushButton* FAdd;
    QPushButton* FAddAll;
    QPushButton* FRemove;
    QPushButton* FRemoveAll;
};
