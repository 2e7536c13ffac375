#pragma once

#include <QScrollArea>

class QListWidget;
class QToolButton;

// The advanced searches' results under the editors: one line per hit in bold markup, and "X"
// that hides the panel. Hidden until a search shows it.
class FindResultsPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit FindResultsPanel(QWidget* parent = nullptr);

    QListWidget* listFind() const { return FListFind; }

private:
    QListWidget* FListFind = nullptr;
    QToolButton* FCloseButton = nullptr;
};
