#pragma once

#include <QTabWidget>

struct ExecView;

// The result area below the SQL editor: the "Commands" and "Error" pages, to which the
// statement runner adds a tab per result. The pages are left with an empty layout.
class ResultAreaPanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit ResultAreaPanel(QWidget* parent = nullptr);

    // Puts the panel's widgets into the statement runner's view; the window gives the rest.
    void fill(ExecView& view);

    QWidget* TabSheetCommands = nullptr;
    QWidget* TabSheetError = nullptr;
};
