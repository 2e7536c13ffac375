/*
 * Keeps several SQL editors behind one visible QsciScintilla. Each button on the bar is a slot
 * whose text lives in FMemos; a click saves the visible text into the current slot and shows the
 * chosen slot's lines. FOrder lists slot numbers in bar order, with an empty entry for each
 * removed slot. An editor's position is its index among the non-empty entries, and that position
 * names both its settings subkey and its text file. FState records, for each slot, which file
 * holds its text, whether it was edited and whether that file was unreadable, so saves move or
 * rewrite only what changed.
 */
#include "EditorBar.h"

#include "EditorTextFile.h"
#include "ScintillaText.h"
#include "SettingsError.h"
#include "SettingsStore.h"

#include <Qsci/qsciscintilla.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// Base settings path; the bar's own key is this path plus its configured keyName.
const QString RootKey = QStringLiteral("\\Software\\Tarnwick\\");

QString subKeyName(int position)
{
    // Two digits with a leading zero: position 3 gives "03" and position 12 gives "12".
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

// Files that hold text typed while <path> could not be read: "<path>.unsaved", "<path>.unsaved.1", …
QStringList rescueFiles(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.fileName() + QStringLiteral(".unsaved");
    QStringList found;
    const QStringList names =
        QDir(info.absolutePath()).entryList({stem, stem + QStringLiteral(".*")}, QDir::Files);
    for (const QString& name : names) {
        // For "q.sql.unsaved.12" the tail is "12"; for the bare stem it is empty.
        const QString tail = name.mid(stem.size() + 1);
        const bool numbered =
            !tail.isEmpty() && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); });
        // The glob also matches names like "q.sql.unsaved.bak", but only the bare stem, or the
        // stem followed by a dot and digits, is kept.
        if (name == stem || (name.at(stem.size()) == u'.' && numbered))
            found << info.absolutePath() + QLatin1Char('/') + name;
    }
    // In the order they were made.
    std::sort(found.begin(), found.end(), [&stem](const QString& a, const QString& b) {
        auto number = [&stem](const QString& file) {
            const QString tail = QFileInfo(file).fileName().mid(stem.size() + 1);
            // The bare stem counts as -1 and so sorts first; numbers compare as integers, so .2
            // comes before .10.
            return tail.isEmpty() ? -1 : tail.toInt();
        };
        return number(a) < number(b);
    });
    return found;
}

// Takes the first free rescue name for path: an earlier session's rescue is never replaced.
QString claimRescueFile(const QString& path)
{
    const QString base = path + QStringLiteral(".unsaved");
    // Tries path.unsaved, then path.unsaved.1, .2 and so on, up to .9999.
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
        QFile file(name);
        // NewOnly fails when the name exists, so this one open both tests the name and reserves
        // it. The empty file is readable and writable by its owner only, and it is closed when
        // file goes out of scope.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return name;
        // The open failed although nothing of that name exists, not even a dangling link. Any
        // other name would fail the same way, so the error is reported at once.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            throw EditorFileError(
                QStringLiteral("cannot create %1: %2").arg(name, file.errorString()).toStdString());
    }
    throw EditorFileError(QStringLiteral("cannot find a free name beside %1").arg(path).toStdString());
}

} // namespace

EditorBar::EditorBar(SettingsStore& store, QWidget* bar, QsciScintilla* memo, EditorBarConfig config,
                     QObject* parent)
    : QObject(parent), FStore(store), FBar(bar), FMemo(memo), FConfig(std::move(config))
{
    FLayout = qobject_cast<QHBoxLayout*>(FBar->layout());
    if (!FLayout)
        FLayout = new QHBoxLayout(FBar);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FBar->setFixedHeight(25);
    // The current editor's button must stand out from a row of flat look-alikes; the colours
    // change, the caption's width does not.
    FBar->setStyleSheet(QStringLiteral(
        "QToolButton:checked { background-color: palette(highlight); color: palette(highlighted-text);"
        " border: 1px solid palette(shadow); }"));

    FBtnNew = new QToolButton(FBar);
    FBtnNew->setObjectName(FConfig.newButtonName);
    FBtnNew->setText(QStringLiteral(">>>"));
    FBtnNew->setToolTip(QStringLiteral("Create a new SQL editor"));
    FBtnNew->setFixedWidth(40);
    FBtnNew->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // ">>>" comes first and a stretch comes last; editor buttons go between them, so they pack to
    // the left.
    FLayout->addWidget(FBtnNew);
    FLayout->addStretch(1);

    FGroup = new QButtonGroup(this);
    FGroup->setExclusive(true);
}

EditorBar::~EditorBar() = default;

QString EditorBar::keyPath() const
{
    return RootKey + FConfig.keyName;
}

QToolButton* EditorBar::button(int number) const
{
    // Null for a number outside the slots, and for a removed slot, whose button was reset.
    return number >= 0 && number < slotCount() ? FButtons[number] : nullptr;
}

const QStringList* EditorBar::buffer(int number) const
{
    return number >= 0 && number < slotCount() ? FMemos[number].get() : nullptr;
}

QString EditorBar::caption(int number) const
{
    const QToolButton* b = button(number);
    return b ? b->text() : QString();
}

int EditorBar::numberOf(const QAbstractButton* b) const
{
    for (int i = 0; i < slotCount(); ++i)
        if (b && FButtons[i] == b)
            return i;
    return -1;
}

int EditorBar::editorCount() const
{
    int count = 0;
    for (const QString& entry : FOrder)
        if (!entry.isEmpty())
            ++count;
    return count;
}

QStringList EditorBar::captions() const
{
    QStringList names;
    for (const QString& entry : FOrder)
        if (!entry.isEmpty())
            names << caption(entry.toInt());
    return names;
}

int EditorBar::widthFor(const QString& caption) const
{
    return QFontMetrics(FBar->window()->font()).horizontalAdvance(caption) + 20;
}

void EditorBar::growSlots(int count)
{
    // FButtons, FMemos and FState grow together, so one number indexes all three; new slots are
    // empty.
    while (slotCount() < count) {
        FButtons.push_back(nullptr);
        FMemos.push_back(nullptr);
        FState.emplace_back();
    }
}

void EditorBar::destroySlot(int number)
{
    if (QToolButton* b = FButtons[number]) {
        FGroup->removeButton(b);
        FLayout->removeWidget(b);
        b->hide();
        // The button may be the sender of the event that got us here.
        b->deleteLater();
    }
    // The slot is emptied, not erased, so the numbers of later slots stay valid.
    FButtons[number] = nullptr;
    FMemos[number].reset();
    FState[number] = SlotState();
}

void EditorBar::clearBar()
{
    for (int i = 0; i < slotCount(); ++i)
        destroySlot(i);
    FButtons.clear();
    FMemos.clear();
    FState.clear();
    FOrder.clear();
}

void EditorBar::SpeedBtnCreate(const QString& SQLName, int Index)
{
    // Index is the slot number; the new button is appended to FOrder and so comes last on the bar.
    growSlots(Index + 1);
    FOrder << QString::number(Index);
    auto* b = new QToolButton(FBar);
    b->setText(SQLName);
    b->setCheckable(true);
    b->setFixedWidth(widthFor(SQLName));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The bar's own menu is for its free part only.
    b->setContextMenuPolicy(Qt::PreventContextMenu);
    FGroup->addButton(b);
    b->setChecked(Index == FDefaultSQL);
    FLayout->insertWidget(FLayout->count() - 1, b);
    connect(b, &QToolButton::clicked, this, [this, b] { SpeedButtonClick(b); });
    FButtons[Index] = b;
    FMemos[Index] = std::make_unique<QStringList>();
    FState[Index] = SlotState();
    emit buttonCreated(b);
}

QString EditorBar::textFile(int position) const
{
    return EditorTextFile::fileName(FConfig.filePrefix, position);
}

void EditorBar::LoadSpeedBar()
{
    clearBar();
    FUnreadable.clear();
    FReadProblems.clear();
    {
        SettingsHandle reg(FStore);
        reg.openKey(keyPath(), true);
        if (reg.valueExists(QStringLiteral("Default"))) {
            try {
                FDefaultSQL = reg.readInteger(QStringLiteral("Default"));
            } catch (const SettingsError&) {
                // Not a number: as if absent.
            }
        }
        // Every numbered subkey, in order: a gap or an empty caption must not cost the editors
        // after it. An editor's text stays in the file of its stored number until the next save.
        QStringList keys = reg.numberedSubKeyNames();
        reg.closeKey();
        if (keys.isEmpty())
            keys << subKeyName(0); // first run: one editor, "Main"
        int defaultPosition = -1;
        // k is both the slot and the bar position, while number is the stored number taken from
        // the key name. Keys 00, 02 and 05 give slots 0, 1 and 2, which read files 0, 2 and 5.
        for (int k = 0; k < keys.size(); ++k) {
            // A key that cannot be opened leaves its slot empty and off the bar.
            if (!reg.openKey(keyPath() + QLatin1Char('\\') + keys.at(k), true))
                continue;
            const QString name = reg.valueExists(QStringLiteral("Caption"))
                                     ? reg.readString(QStringLiteral("Caption"))
                                     : QStringLiteral("Main");
            const int number = keys.at(k).toInt();
            if (number == FDefaultSQL)
                defaultPosition = k;
            growSlots(k + 1);
            SpeedBtnCreate(name, k);
            const QString path = textFile(number);
            EditorTextFile::ReadResult text = EditorTextFile::load(path);
            // Only a read file or an unreadable file changes the slot. Any other result leaves the
            // buffer empty and the state as SpeedBtnCreate set it.
            if (text.status == EditorTextFile::ReadResult::Status::Read) {
                *FMemos[k] = std::move(text.lines);
                FState[k].stored = number;
            } else if (text.status == EditorTextFile::ReadResult::Status::Unreadable) {
                // Stored in file number, not edited and unknown, so saveTexts will neither
                // overwrite that file nor move it.
                FState[k] = {number, false, true};
                FUnreadable << path;
                QString problem = QStringLiteral("The text of editor \"%1\" cannot be read from %2: %3. "
                                                 "The file is left as it is.")
                                      .arg(name, path, text.problem);
                const QStringList rescued = rescueFiles(path);
                if (!rescued.isEmpty())
                    problem += QStringLiteral(" Text typed into it earlier was saved to %1.")
                                   .arg(rescued.join(QStringLiteral(", ")));
                FReadProblems << problem;
            }
            reg.closeKey();
        }
        // "Default" names a stored number; after a gap that is another position on the bar.
        if (defaultPosition >= 0 && defaultPosition != FDefaultSQL) {
            FDefaultSQL = defaultPosition;
            if (QToolButton* current = button(defaultPosition))
                current->setChecked(true);
        }
    }
    // A stored current editor that is not on the bar would leave typed text in no buffer.
    if (FDefaultSQL < 0 || FDefaultSQL >= slotCount()) {
        FDefaultSQL = 0;
        if (QToolButton* first = button(0))
            first->setChecked(true);
    }
    LoadSQL();
}

void EditorBar::SaveSpeedBar()
{
    // The visible text goes into its buffer first, so the write below includes typing the user has
    // not yet switched away from.
    SaveSQL();
    SettingsHandle reg(FStore);
    reg.openKey(RootKey, true);
    // The whole key is deleted and rewritten, so removed editors lose their subkeys and positions
    // are renumbered 00, 01 and so on, with no gaps.
    reg.deleteKey(FConfig.keyName);
    reg.closeKey();
    // If the current editor is not on the bar, its number is written unchanged.
    int savedDefault = FDefaultSQL;
    int n = 0;
    for (const QString& entry : std::as_const(FOrder)) {
        if (entry.isEmpty())
            continue;
        reg.openKey(keyPath() + QLatin1Char('\\') + subKeyName(n), true);
        const int e = entry.toInt();
        // FOrder ["0", "", "3"] with current slot 3 writes subkeys 00 and 01 and sets Default to
        // 1.
        if (e == FDefaultSQL)
            savedDefault = n;
        reg.writeString(QStringLiteral("Caption"), caption(e));
        reg.closeKey();
        ++n;
    }
    reg.openKey(keyPath(), true);
    reg.writeInteger(QStringLiteral("Default"), savedDefault);
    reg.closeKey();
    QStringList failures;
    // The names are worth keeping even when a text cannot be written, and the reverse.
    saveTexts(failures);
    try {
        reg.flush();
    } catch (const SettingsError& e) {
        failures.prepend(e.message());
    }
    if (!failures.isEmpty())
        throw EditorFileError(failures.join(QLatin1Char('\n')).toStdString());
}

void EditorBar::saveTexts(QStringList& failures)
{
    struct Write
    {
        int editor;
        int position;
        QByteArray bytes;
    };
    std::vector<Write> writes;
    // Every file is read before any is written: a moved editor's bytes may lie where another
    // editor's text goes.
    int n = 0;
    for (const QString& entry : std::as_const(FOrder)) {
        if (entry.isEmpty())
            continue;
        const int e = entry.toInt();
        const int position = n++;
        const SlotState& state = FState[e];
        // An unedited editor whose file already sits at its position needs no write.
        if (!state.edited && state.stored == position)
            continue;
        const QString path = textFile(position);
        // Its text exists only in the unreadable file of its old position, so it cannot be moved,
        // and its state keeps naming that file.
        if (state.unknown && !state.edited) {
            failures << QStringLiteral("The text of editor \"%1\" stays in %2, which could not be read.")
                            .arg(caption(e), textFile(state.stored));
            continue;
        }
        const QByteArray text = EditorTextFile::encode(*FMemos[e]);
        if (FUnreadable.contains(path)) {
            // Its text is unknown to us; what the user wrote goes beside it, in a file of this session.
            QString aside = FRescue.value(path);
            try {
                if (aside.isEmpty()) {
                    aside = claimRescueFile(path);
                    FRescue.insert(path, aside);
                }
                EditorTextFile::writeBytes(aside, text);
                failures << QStringLiteral("%1 could not be read, so it was not written over; the text of "
                                           "editor \"%2\" was saved to %3.")
                                .arg(path, caption(e), aside);
            } catch (const EditorFileError& error) {
                failures << QStringLiteral("%1 could not be read, so it was not written over; the text of "
                                           "editor \"%2\" could not be saved: %3")
                                .arg(path, caption(e), QString::fromStdString(error.what()));
            }
            continue;
        }
        std::optional<QByteArray> kept;
        // An unedited editor that only moved takes its file's bytes unchanged. If those bytes
        // cannot be read, the buffer's encoding is used instead.
        if (!state.edited && state.stored >= 0)
            kept = EditorTextFile::readBytes(textFile(state.stored));
        writes.push_back({e, position, kept ? std::move(*kept) : text});
    }
    // Swapping the editors in files 0 and 1 shows why reads come first: writing file 1 before
    // reading it would copy the first editor's text into both files.
    for (Write& write : writes) {
        SlotState& state = FState[write.editor];
        try {
            EditorTextFile::writeBytes(textFile(write.position), write.bytes);
            // Its text is now in the file of its position, matching its buffer.
            state = {write.position, false, false};
        } catch (const EditorFileError& error) {
            // The file the text came from may be written over by now: the buffer has it.
            state.edited = true;
            failures << QString::fromStdString(error.what());
        }
    }
}

void EditorBar::saveChanges()
{
    SaveSQL();
    int n = 0;
    for (const QString& entry : std::as_const(FOrder)) {
        if (entry.isEmpty())
            continue;
        const SlotState& state = FState[entry.toInt()];
        // After the editor at position 1 is removed, the one stored in file 2 sits at position 1,
        // so the names must be rewritten too. An unreadable editor does not count, because its
        // file cannot move anyway.
        if (state.stored != n++ && !state.unknown)
            return SaveSpeedBar(); // a new or moved editor: names and texts go together
    }
    QStringList failures;
    saveTexts(failures);
    if (!failures.isEmpty())
        throw EditorFileError(failures.join(QLatin1Char('\n')).toStdString());
}

bool EditorBar::hasUnsavedChanges() const
{
    // Typing in the visible editor counts only when the current slot has a buffer to take it.
    if (FMemo->isModified() && buffer(FDefaultSQL))
        return true;
    int n = 0;
    for (const QString& entry : FOrder) {
        if (entry.isEmpty())
            continue;
        const SlotState& state = FState[entry.toInt()];
        // Same test as saveChanges: an edited buffer, or an editor whose file no longer matches
        // its position.
        if (state.edited || (state.stored != n && !state.unknown))
            return true;
        ++n;
    }
    return false;
}

void EditorBar::LoadSQL()
{
    // Without a buffer for the current slot, the visible text is left as it was.
    if (const QStringList* lines = buffer(FDefaultSQL)) {
        ScintillaText::setLines(*FMemo, *lines);
        // From here an edit of the visible text is an edit of this editor's text.
        FMemo->setModified(false);
    }
    FMemo->setCursorPosition(0, 0);
    if (FMemo->window()->isVisible())
        FMemo->setFocus();
    emit shown();
}

void EditorBar::SaveSQL()
{
    // Does nothing for a slot without a buffer, or when the visible text has not changed since it
    // was shown; the edited flag then keeps its value.
    if (FDefaultSQL < 0 || FDefaultSQL >= slotCount() || !FMemos[FDefaultSQL] || !FMemo->isModified())
        return;
    *FMemos[FDefaultSQL] = ScintillaText::lines(*FMemo);
    FState[FDefaultSQL].edited = true;
    FMemo->setModified(false);
}

void EditorBar::SpeedButtonClick(QAbstractButton* Sender)
{
    const int number = numberOf(Sender);
    if (number < 0)
        return;
    // The outgoing editor's typing is kept in its buffer before the switch.
    SaveSQL();
    FDefaultSQL = number;
    LoadSQL();
}

void EditorBar::setCaption(int number, const QString& caption)
{
    if (QToolButton* b = button(number)) {
        b->setText(caption);
        b->setFixedWidth(widthFor(caption));
    }
}

void EditorBar::removeEditor(int number)
{
    const qsizetype p = FOrder.indexOf(QString::number(number));
    if (p < 0 || !button(number))
        return;
    // The entry is blanked, not removed, so the following entries keep their indexes; positions
    // count only the non-empty entries.
    FOrder[p] = QString();
    destroySlot(number);
}

// before is the slot to move in front of, or a negative number for the end of the bar; returns
// false when nothing would change. With FOrder ["0", "1", "2"], moveEditor(2, 0) gives ["2", "0",
// "1"].
bool EditorBar::moveEditor(int number, int before)
{
    const QString moved = QString::number(number);
    const qsizetype from = FOrder.indexOf(moved);
    if (from < 0 || number == before)
        return false;
    qsizetype next = from + 1;
    while (next < FOrder.size() && FOrder.at(next).isEmpty())
        ++next;
    if (before < 0) {
        if (next >= FOrder.size())
            return false;
        FOrder.removeAt(from);
        FOrder.append(moved);
    } else {
        const QString target = QString::number(before);
        // A removed or unknown target is never in FOrder. A target that already comes right after
        // the moved editor would leave the order as it is.
        if (!FOrder.contains(target) || (next < FOrder.size() && FOrder.at(next) == target))
            return false;
        FOrder.removeAt(from);
        // The target's index is taken after the removal, which may have shifted it by one.
        FOrder.insert(FOrder.indexOf(target), moved);
    }
    arrangeButtons();
    return true;
}

void EditorBar::arrangeButtons()
{
    // Buttons are reinserted at 1, 2 and so on in FOrder order, so they end up between ">>>" and
    // the stretch.
    int at = 1; // after ">>>"
    for (const QString& entry : std::as_const(FOrder)) {
        QToolButton* b = entry.isEmpty() ? nullptr : button(entry.toInt());
        if (!b)
            continue;
        FLayout->removeWidget(b);
        FLayout->insertWidget(at++, b);
    }
}
