#pragma once

#include <QWidget>

struct EditorsView;
class QSplitter;
class QTabWidget;
class QsciScintilla;

// The editor area: the "SQL Editor" tab (its editor bar, the editor, the result area below
// it and the parameters panel), the "Script" tab with its bar, and the "Metadata" and
// "Script Insert/Update" editors. Bars and the parameters panel are left with an empty
// layout for their controllers; the result area is the statement runner's panel, placed here.
class EditorAreaPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EditorAreaPanel(QWidget* parent = nullptr);

    // Puts the result area below the SQL editor.
    void placeResults(QWidget* results);
    // Puts the panel's widgets into the editors' view; the window gives the rest.
    void fill(EditorsView& view) const;

    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* SpeedBarSql = nullptr;
    QSplitter* SplitterSql = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QWidget* PanelParamBy = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* SpeedBarScript = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
    QsciScintilla* MemoMetadata = nullptr;
    QWidget* TabSheetInsertUpdate = nullptr;
    QsciScintilla* MemoInsertUpdate = nullptr;
};
