/*
 * Adds two completion pop-ups to a QScintilla editor by filtering its key events. eventFilter
 * catches Ctrl+Space and Ctrl+J and builds the matching list from the stored identifier or
 * template items, shown as an editor user list whose id tells the two apart. FShownList, FShown
 * and FShownTexts record the list now open and map each shown row back to an item index. Return,
 * Enter or Tab and the editor's userListActivated signal both end in applyIdentifier or
 * applyTemplate, which replace the word around the caret, found by scanning the editor's bytes on
 * both sides of it.
 */
#include "SqlCompletion.h"

#include "SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

namespace {

// QString::split keeps empty parts, so an item without the separator yields one part and "a=="
// yields two.
const QString kSeparator = QStringLiteral("==");

// The lexer's word characters; bytes of multi-byte characters count too, as names may hold
// them when delimited.
bool isWordByte(long c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    return b >= 0x80 || sql::isWordPart(QLatin1Char(char(b)));
}

// What the drop-down shows: the first part, and the description when it says more.
QString shownText(const QString& item)
{
    const QStringList parts = SqlCompletion::itemParts(item);
    // E.g. "ORDERS==ORDERS" shows "ORDERS", while "x==order id" shows "x  order id".
    if (parts.size() > 1 && parts.at(1) != parts.at(0))
        return parts.at(0) + QStringLiteral("  ") + parts.at(1);
    return parts.at(0);
}

bool isKey(const QKeyEvent* key, int code)
{
    // The keypad flag is masked out, but any other modifier besides Control, such as Shift, makes
    // the key not match.
    return key->key() == code && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

SqlCompletion::SqlCompletion(QsciScintilla* editor, QObject* parent) : QObject(parent), FEditor(editor)
{
    FEditor->installEventFilter(this);
    connect(FEditor, &QsciScintilla::userListActivated, this, &SqlCompletion::listActivated);
}

QStringList SqlCompletion::itemParts(const QString& item)
{
    return item.split(kSeparator);
}

bool SqlCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Choosing keys are checked only on KeyPress and before the shortcut keys, so Return or
        // Tab with one of these lists open never reaches the editor.
        if (event->type() == QEvent::KeyPress && chooseWithKey(key))
            return true;
        const bool identifierKey = isKey(key, Qt::Key_Space);
        const bool templateKey = isKey(key, Qt::Key_J);
        if (identifierKey || templateKey) {
            // Claimed at the override stage, so no window shortcut takes these keys first.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            if (identifierKey)
                showIdentifiers();
            else
                showTemplates();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SqlCompletion::chooseWithKey(const QKeyEvent* key)
{
    const bool chooses =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab;
    // Return, Enter and Tab pass on unchanged when no list of this class is open.
    if (!chooses || FShownList == 0 || !FEditor->isListActive())
        return false;
    // Applied here rather than from the editor's own choice, so a failing catalog read
    // leaves through this key event and not through the editor's internals.
    const long row = FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENT);
    const int list = FShownList;
    const int item = row >= 0 && row < FShown.size() ? FShown.at(row) : -1;
    // The list is closed and FShownList reset before applying, so listActivated ignores any later
    // activation of it.
    FEditor->cancelList();
    FShownList = 0;
    if (list == kIdentifierList)
        applyIdentifier(item);
    else
        applyTemplate(item);
    return true;
}

void SqlCompletion::showIdentifiers()
{
    const QString word = wordAtCaret();
    QList<int> all;
    QString select;
    // The identifier list always holds every item; the word only picks the selected row, the first
    // whose inserted text or description begins with it.
    for (int i = 0; i < FIdentifiers.size(); ++i) {
        all.append(i);
        // A delimited name begins with its quote; the description shows it bare.
        const QStringList parts = itemParts(FIdentifiers.at(i));
        const bool matches = parts.at(0).startsWith(word, Qt::CaseInsensitive) ||
                             (parts.size() > 1 && parts.at(1).startsWith(word, Qt::CaseInsensitive));
        if (select.isEmpty() && !word.isEmpty() && matches)
            select = shownText(FIdentifiers.at(i));
    }
    showList(kIdentifierList, all, select);
}

void SqlCompletion::showTemplates()
{
    const QString word = wordAtCaret();
    QList<int> matching;
    for (int i = 0; i < FTemplates.size(); ++i) {
        // An exact case-insensitive match of a template's first part applies it at once, even when
        // earlier templates merely begin with the word.
        if (!word.isEmpty() && itemParts(FTemplates.at(i)).at(0).compare(word, Qt::CaseInsensitive) == 0) {
            applyTemplate(i);
            return;
        }
        // The prefix test is on the whole item string; an empty word matches every template.
        if (FTemplates.at(i).startsWith(word, Qt::CaseInsensitive))
            matching.append(i);
    }
    if (matching.isEmpty())
        for (int i = 0; i < FTemplates.size(); ++i)
            matching.append(i);
    showList(kTemplateList, matching, QString());
}

void SqlCompletion::showList(int list, const QList<int>& items, const QString& select)
{
    // Any open list is closed and the record cleared first, so an empty item list leaves nothing
    // open and FShownList at 0.
    FEditor->cancelList();
    FShownList = 0;
    FShown.clear();
    FShownTexts.clear();
    if (items.isEmpty())
        return;
    const QStringList& source = list == kIdentifierList ? FIdentifiers : FTemplates;
    for (int i : items)
        FShownTexts.append(shownText(source.at(i)));
    FShown = items;
    FShownList = list;
    // Kept in the catalog's order; the editor sorts a copy for its own look-ups.
    FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, QsciScintillaBase::SC_ORDER_CUSTOM);
    // Ignoring case lets typed letters keep the list positioned whatever their case.
    FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
    // At most 8 rows are visible; a width of 0 lets the list size itself to its items.
    FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 8L);
    FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXWIDTH, 0L);
    FEditor->showUserList(list, FShownTexts);
    // Only a text known to be listed: one the list lacks would make the editor close it.
    if (!select.isEmpty())
        FEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, 0UL, select.toUtf8().constData());
}

QList<int> SqlCompletion::shownItems() const
{
    // FShown is returned only while the editor reports a list open.
    return FEditor->isListActive() ? FShown : QList<int>();
}

void SqlCompletion::listActivated(int id, const QString& text)
{
    // Activations of any list other than the one recorded as open are ignored, including after
    // chooseWithKey reset it.
    if (id != FShownList)
        return;
    // The row is found by its shown text; when two items show the same text, the first is taken.
    const qsizetype at = FShownTexts.indexOf(text);
    if (at < 0)
        return;
    const int item = FShown.at(at);
    if (id == kIdentifierList)
        applyIdentifier(item);
    else
        applyTemplate(item);
}

void SqlCompletion::applyIdentifier(int index)
{
    if (index < 0 || index >= FIdentifiers.size())
        return;
    QString newText = itemParts(FIdentifiers.at(index)).at(0);
    // The handler may rewrite newText before it replaces the word.
    if (FApply)
        FApply(FEditor, wordAtCaret(), newText);
    replaceWordAtCaret(newText);
}

void SqlCompletion::applyTemplate(int index)
{
    if (index < 0 || index >= FTemplates.size())
        return;
    const QStringList parts = itemParts(FTemplates.at(index));
    // A three-part template inserts its third part; with fewer parts the last is inserted, e.g.
    // "sf==select from==select * from " inserts "select * from ".
    replaceWordAtCaret(parts.size() > 2 ? parts.at(2) : parts.last());
}

std::pair<long, long> SqlCompletion::wordRange() const
{
    const long pos = FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long length = FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long start = pos;
    // The scan runs left and right from the caret over word bytes; start equals end when the caret
    // touches none.
    while (start > 0 && isWordByte(FEditor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, start - 1)))
        --start;
    long end = pos;
    while (end < length && isWordByte(FEditor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, end)))
        ++end;
    return {start, end};
}

QString SqlCompletion::wordAtCaret() const
{
    const auto [start, end] = wordRange();
    return start == end ? QString() : FEditor->text(int(start), int(end));
}

void SqlCompletion::replaceWordAtCaret(const QString& text)
{
    const auto [start, end] = wordRange();
    // With no word the range is empty, so the text is inserted at the caret.
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    FEditor->replaceSelectedText(text);
}
