#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <utility>

class QKeyEvent;
class QsciScintilla;

// The SQL editor's two completion lists. Items are split at "==": an identifier item is
// inserted text and description; a template item is the text matched against the word
// at the caret, a description and the inserted text. Ctrl+Space lists the identifiers,
// Ctrl+J the templates; the chosen item replaces the word at the caret.
class SqlCompletion : public QObject
{
    Q_OBJECT
public:
    // Raised before an identifier is inserted: the sender, the word being replaced and
    // the text about to be inserted, which the handler may change.
    using ApplyHandler = std::function<void(QObject* sender, const QString& oldText, QString& newText)>;

    explicit SqlCompletion(QsciScintilla* editor, QObject* parent = nullptr);

    void setApplyHandler(ApplyHandler handler) { FApply = std::move(handler); }

    const QStringList& identifiers() const { return FIdentifiers; }
    void clearIdentifiers() { FIdentifiers.clear(); }
    void addIdentifier(const QString& item) { FIdentifiers.append(item); }
    const QStringList& templates() const { return FTemplates; }
    void clearTemplates() { FTemplates.clear(); }
    void addTemplate(const QString& item) { FTemplates.append(item); }

    static QStringList itemParts(const QString& item);

    // The identifier list, positioned at the word at the caret.
    void showIdentifiers();
    // The templates that begin with the word at the caret (all when none does); one whose
    // matched text equals the word is applied at once, without a list.
    void showTemplates();
    // Items of the list now open (indexes into identifiers() or templates()); empty when closed.
    QList<int> shownItems() const;

    void applyIdentifier(int index);
    void applyTemplate(int index);

    // The run of identifier characters around the caret.
    QString wordAtCaret() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kIdentifierList = 1;
    static constexpr int kTemplateList = 2;

    void showList(int list, const QList<int>& items, const QString& select);
    void listActivated(int id, const QString& text);
    bool chooseWithKey(const QKeyEvent* key);
    std::pair<long, long> wordRange() const;
    void replaceWordAtCaret(const QString& text);

    QsciScintilla* FEditor;
    ApplyHandler FApply;
    QStringList FIdentifiers;
    QStringList FTemplates;
    int FShownList = 0;
    QList<int> FShown;
    QStringList FShownTexts;
};
