#pragma once

#include <QObject>

class QLabel;
class QTabWidget;
class QWidget;
class QsciScintilla;

// The pieces the caret position is shown for.
struct EditorStatusView
{
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QsciScintilla* MemoMetadata = nullptr;
    QLabel* LabelPosicao = nullptr;
};

// The caret position of the editor on the active tab in LabelPosicao ("line - column", from 1),
// and the caret line of the SQL editor, which running the caret line needs.
class EditorStatus : public QObject
{
    Q_OBJECT
public:
    explicit EditorStatus(EditorStatusView view, QObject* parent = nullptr);

    // The caret line of MemoSql, from 1; 0 until it first reported a change.
    int row() const { return FRow; }

    void MemoSqlChangeStatus();
    void MemoScriptChangeStatus();
    void MemoMetadataGeralChangeStatus();
    void PageControlScriptChange();

private:
    void showPosition(const QsciScintilla& editor);

    EditorStatusView FView;
    int FRow = 0;
};
