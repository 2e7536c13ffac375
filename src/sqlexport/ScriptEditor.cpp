#include "ScriptEditor.h"

#include "ScriptLines.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <Qsci/qsciscintilla.h>

namespace ScriptEditor {

namespace {

void appendText(QsciScintilla& editor, const QByteArray& text, bool separate)
{
    // The buffer ends with a line break; the editor's text does not.
    const qsizetype length = text.isEmpty() ? 0 : text.size() - 1;
    if (length <= 0 && !separate)
        return;
    const bool readOnly = editor.isReadOnly();
    editor.setReadOnly(false);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    if (separate && editor.length() > 0 && length > 0)
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 1UL, "\n");
    if (length > 0)
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(length),
                             text.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor.setReadOnly(readOnly);
}

} // namespace

void setLines(QsciScintilla& editor, const ScriptLines& lines)
{
    editor.clear();
    appendText(editor, lines.utf8(), false);
}

void appendLines(QsciScintilla& editor, const ScriptLines& lines)
{
    appendText(editor, lines.utf8(), true);
}

} // namespace ScriptEditor

ScriptProgressGuard::ScriptProgressGuard(QMainWindow* window) : FWindow(window) {}

ScriptProgressGuard::~ScriptProgressGuard()
{
    delete FLabel;
}

std::function<void(qint64)> ScriptProgressGuard::callback()
{
    return [this](qint64 rows) { show(rows); };
}

void ScriptProgressGuard::show(qint64 rows)
{
    if (!FWindow)
        return;
    const auto text = [](qint64 count) { return QStringLiteral("Script: %L1 rows").arg(count); };
    if (!FLabel) {
        FLabel = new QLabel;
        FLabel->setObjectName(QStringLiteral("LabelScriptProgress"));
        // Laid out once, before any count is known: wide enough for the largest one then,
        // as the status bar is not laid out again while the rows are written.
        FLabel->setMinimumWidth(FLabel->fontMetrics().horizontalAdvance(text(999999999)) + 4);
        FLabel->setText(text(rows));
        FWindow->statusBar()->addPermanentWidget(FLabel);
        FWindow->statusBar()->layout()->activate();
    }
    FLabel->setText(text(rows));
    // Painted now: processing events here would let the user start other commands.
    FLabel->repaint();
}
