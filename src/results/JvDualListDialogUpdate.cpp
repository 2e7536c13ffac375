/*
 * Shows a TwoListChooser over the given columns with nothing preselected, runs it modally through
 * Prompt, and returns the right-hand list only when the dialog is accepted.
 */
#include "JvDualListDialogUpdate.h"

#include "Prompt.h"
#include "TwoListChooser.h"

std::optional<QStringList> JvDualListDialogUpdate(Prompt& prompt, const QStringList& columns, QWidget* parent)
{
    TwoListChooser dialog(QStringLiteral("Tarnwick"), columns, {}, parent);
    dialog.setObjectName(QStringLiteral("JvDualListDialogUpdate"));
    dialog.setListCaptions(QStringLiteral("&Campos (update)"), QStringLiteral("&Condição do comando"));
    if (prompt.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenItems();
}
