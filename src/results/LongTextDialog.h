#pragma once

#include <QDialog>

class QPlainTextEdit;

// A larger, resizable editor for one cell's long text (a text BLOB, a long VARCHAR). It
// shows the text exactly; the caller compares what it gives back with what it showed, as the
// cell editors do, so that leaving it unchanged writes nothing.
class LongTextDialog : public QDialog
{
    Q_OBJECT
public:
    LongTextDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

    // What the editor made of the text it was given (line breaks as "\n").
    const QString& shownText() const { return FShown; }
    QString text() const;

    QPlainTextEdit* Memo = nullptr;

private:
    QString FShown;
};
