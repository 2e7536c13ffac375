/*
 * Implements Prompt with real Qt dialogs. Every question and message builds a QMessageBox through
 * runBox, which maps the clicked button back to a standard button. The input box, file dialogs and
 * two-list chooser each pass through runModal, so every modal exec takes that one route. All of
 * them are parented to FParent, which is null until setParentWidget is called. A cancelled dialog
 * gives nullopt or an empty string.
 */
#include "QtPrompt.h"

#include "InputBox.h"
#include "TwoListChooser.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString Caption = QStringLiteral("Tarnwick");

// Runs a message box and returns the standard button clicked; NoButton when it was
// closed some other way (the caller then falls back to its safe answer).
QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons, const QString& details = {},
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, Caption, text, buttons, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    // When the box closes without a button being clicked, clickedButton is null and standardButton
    // gives NoButton; NoButton never equals Yes, so askYesNo then answers false.
    return box.standardButton(box.clickedButton());
}

} // namespace

QtPrompt::QtPrompt(QWidget* parent) : FParent(parent) {}

void QtPrompt::setParentWidget(QWidget* parent)
{
    FParent = parent;
}

bool QtPrompt::askYesNo(const QString& text)
{
    return runBox(FParent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtPrompt::askYesNoDefaultNo(const QString& text)
{
    // With No as the default button, pressing Enter picks No, so the answer is false.
    return runBox(FParent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, {},
                  QMessageBox::No) == QMessageBox::Yes;
}

Prompt::Answer QtPrompt::askYesNoCancel(const QString& text)
{
    switch (runBox(FParent, QMessageBox::Question, text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // NoButton lands here as well, so closing the box without a choice counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

void QtPrompt::information(const QString& text)
{
    runBox(FParent, QMessageBox::Information, text, QMessageBox::Ok);
}

void QtPrompt::warning(const QString& text, const QString& details)
{
    runBox(FParent, QMessageBox::Warning, text, QMessageBox::Ok, details);
}

void QtPrompt::error(const QString& text, const QString& details)
{
    runBox(FParent, QMessageBox::Critical, text, QMessageBox::Ok, details);
}

std::optional<QString> QtPrompt::inputText(const QString& label, const QString& initial)
{
    InputBox box(label, initial, FParent);
    // Calls the virtual runModal rather than exec, so an override of runModal also receives this
    // dialog.
    if (runModal(box) != QDialog::Accepted)
        return std::nullopt;
    return box.text();
}

QString QtPrompt::openFileName(const QString& title, const QString& dir, const QString& filter)
{
    QFileDialog dialog(FParent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (runModal(dialog) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing is selected, which matches the
    // empty-means-cancelled rule.
    return dialog.selectedFiles().value(0);
}

QString QtPrompt::saveFileName(const QString& title, const QString& dir, const QString& filter)
{
    QFileDialog dialog(FParent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile also accepts a name that does not exist yet, as a save needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

std::optional<QStringList> QtPrompt::chooseItems(const QString& title, const QStringList& available,
                                                 const QStringList& chosen)
{
    TwoListChooser chooser(title, available, chosen, FParent);
    if (runModal(chooser) != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosenItems();
}

int QtPrompt::runModal(QDialog& dialog)
{
    // Any other result code, for example from a custom done(), becomes Rejected, so callers only
    // ever see the two values.
    return dialog.exec() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}
