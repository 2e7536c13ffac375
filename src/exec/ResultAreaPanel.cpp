/*
 * Builds the result area as a tab widget holding the Commands and Error pages, and through fill
 * hands itself and both pages to the statement runner's view, which logs into them and adds result
 * tabs beside them.
 */
#include "ResultAreaPanel.h"

#include "ExecView.h"
#include "NamedWidgets.h"

ResultAreaPanel::ResultAreaPanel(QWidget* parent) : QTabWidget(parent)
{
    // Stored window values and tests know the area by this name.
    setObjectName(QStringLiteral("PageControlConsultas"));
    TabSheetCommands = page("TabSheetCommands");
    TabSheetError = page("TabSheetError");
    addTab(TabSheetCommands, QStringLiteral("Commands"));
    addTab(TabSheetError, QStringLiteral("Error"));
}

void ResultAreaPanel::fill(ExecView& view)
{
    view.PageControlConsultas = this;
    view.TabSheetCommands = TabSheetCommands;
    view.TabSheetError = TabSheetError;
}
