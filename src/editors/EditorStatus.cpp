/*
 * Shows the caret of an editor as one-based "line - column" in LabelPosicao whenever that editor
 * reports a cursor move, and shows the active tab's editor when the tab changes. The constructor
 * wires each editor's cursorPositionChanged to its handler. Tab changes go through the same
 * handlers, so switching tabs refreshes the label without a caret move. The SQL editor's handler
 * also records its caret line in FRow.
 */
#include "EditorStatus.h"

#include "ScintillaText.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QTabWidget>

EditorStatus::EditorStatus(EditorStatusView view, QObject* parent) : QObject(parent), FView(view)
{
    connect(FView.MemoSql, &QsciScintilla::cursorPositionChanged, this, &EditorStatus::MemoSqlChangeStatus);
    connect(FView.MemoScript, &QsciScintilla::cursorPositionChanged, this,
            &EditorStatus::MemoScriptChangeStatus);
    connect(FView.MemoMetadata, &QsciScintilla::cursorPositionChanged, this,
            &EditorStatus::MemoMetadataGeralChangeStatus);
    connect(FView.PageControlScript, &QTabWidget::currentChanged, this,
            &EditorStatus::PageControlScriptChange);
}

void EditorStatus::showPosition(const QsciScintilla& editor)
{
    const ScintillaText::LineColumn at = ScintillaText::caret(editor);
    // ScintillaText counts from 0 and both parts are shown from 1, so a caret at the very start of
    // a text reads "1 - 1".
    FView.LabelPosicao->setText(QStringLiteral("%1 - %2").arg(at.line + 1).arg(at.column + 1));
}

void EditorStatus::MemoSqlChangeStatus()
{
    // The caret is read again here rather than taken from the signal's arguments, so calls that
    // carry none (PageControlScriptChange, a bar's shown signal) give the same result.
    FRow = ScintillaText::caret(*FView.MemoSql).line + 1;
    showPosition(*FView.MemoSql);
}

void EditorStatus::MemoScriptChangeStatus()
{
    showPosition(*FView.MemoScript);
}

void EditorStatus::MemoMetadataGeralChangeStatus()
{
    showPosition(*FView.MemoMetadata);
}

void EditorStatus::PageControlScriptChange()
{
    QWidget* page = FView.PageControlScript->currentWidget();
    if (page == FView.TabSheetSql)
        MemoSqlChangeStatus();
    else if (page == FView.TabSheetScript)
        MemoScriptChangeStatus();
    else if (page == FView.TabSheetMetadata)
        MemoMetadataGeralChangeStatus();
    // On the generated-script tab the label keeps the position it had.
}
