// The named editors on their bars: loading, switching, saving, and the bar commands, against the
// real settings file and text files in a temporary home.
#include "EditorTextFile.h"
#include "EditorsFixture.h"
#include "InputBox.h"
#include "QtPrompt.h"
#include "ScintillaText.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <functional>

using Kind = ScriptedPrompt::Kind;
using StoreView::Subkeys;

// Drives the SQL and script editor bars of EditorsWindow from start to end against a TempHome.
// Each test seeds the settings store through StoreView and the numbered text files through
// writeRaw, then starts a window and works it through button clicks, synthetic drag, mouse and
// context-menu events, or the bar commands. It then checks the captions, the current editor, the
// memo text, the store and the files on disk. ScriptedPrompt answers the dialogs and records every
// call, so tests can check what was asked. Seeding must come before start(), and shutdown() must
// come before reading back what was saved.
Q_DECLARE_METATYPE(Subkeys)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Store keys of the SQL bar and the script bar; the tests read both back through StoreView after
// shutdown.
const QString SqlKey = QStringLiteral("SpeedButton");
const QString ScriptKey = QStringLiteral("SpeedButtonScript");

// Gives each caption its own two-line text, so a file's content shows which editor it belongs to;
// textOf("B") is "select 'B' from t;\nwhere x = 1".
QString textOf(const QString& caption)
{
    return QStringLiteral("select '%1' from t;\nwhere x = 1").arg(caption);
}

// Name of a SQL editor's file, padded to three digits: position 7 ends in Select007.txt and
// position 100 in Select100.txt.
QString fileName(int position)
{
    return QStringLiteral("TarnwickSelect%1.txt").arg(position, 3, 10, QLatin1Char('0'));
}

// Stores a SQL bar with these names, each editor's file holding textOf(name), and starts a run;
// beforeStart may change the files first.
std::unique_ptr<EditorsWindow> openBar(TempHome& home, const QStringList& captions, int current,
                                       const std::function<void()>& beforeStart = {})
{
    {
        // The store lives only inside this block, so it is released before the window starts and
        // opens its own.
        SettingsStore store;
        Subkeys subkeys;
        for (int i = 0; i < captions.size(); ++i) {
            // Subkeys are the position padded to two digits ("03" for index 3), while the file for
            // the same editor uses three digits through fileName.
            subkeys[QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))] = captions.at(i);
            // Each file holds textOf(caption) split into lines and passed through
            // EditorTextFile::encode, so the file's text is the caption's text.
            home.writeRaw(fileName(i),
                          EditorTextFile::encode(textOf(captions.at(i)).split(QLatin1Char('\n'))));
        }
        // current is stored as the bar's default, which is the editor expected to be down after
        // start.
        StoreView::seedBar(store, SqlKey, subkeys, current);
    }
    // Runs after the store and files exist but before start(), so a test can replace a file, for
    // example with a link to a folder, before the window loads it.
    if (beforeStart)
        beforeStart();
    auto w = std::make_unique<EditorsWindow>();
    w->start();
    // Showing the window and waiting for exposure makes focus, layout widths and key clicks work.
    // A failed exposure only warns and leaves the later checks to fail.
    w->window.show();
    if (!QTest::qWaitForWindowExposed(&w->window))
        qWarning("window not exposed");
    return w;
}

// Reads the first count SQL files in position order. An unreadable or absent file shows as
// "<missing>", so a comparison names it instead of failing on an empty optional.
QStringList fileTexts(const TempHome& home, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << home.readText(fileName(i)).value_or(QStringLiteral("<missing>"));
    return texts;
}

// A drag enters the widget (Qt delivers moves and the drop only to the widget that accepted the
// entry), moves over it and is dropped there. Returns whether the entry was accepted.
bool dragTo(QWidget* target, const QMimeData* data, const QPoint& pos, bool drop)
{
    // Each event starts out ignored, so isAccepted() afterwards shows only what the target
    // decided.
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::RightButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::RightButton, Qt::NoModifier);
    move.ignore();
    QCoreApplication::sendEvent(target, &move);
    // A target that accepts the entry but refuses the move, or the reverse, would make the result
    // of the drag unclear, so the mismatch is reported.
    if (enter.isAccepted() != move.isAccepted())
        qWarning("entry and move answered differently");
    // The drop is sent only when asked for; dragAccepted uses the same path without it, so nothing
    // is changed.
    if (drop) {
        QDropEvent dropped(pos, Qt::MoveAction, data, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }
    // A leave ends every drag, dropped or not, so the target always sees a whole enter-to-leave
    // sequence.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    // Only the answer to the entry is returned; the move was checked against it above.
    return enter.isAccepted();
}

void sendDrop(QWidget* target, QMimeData* data, const QPoint& pos)
{
    // Takes ownership of the mime data that dragData returns, so the data is deleted when sendDrop
    // returns.
    const std::unique_ptr<QMimeData> owned(data);
    dragTo(target, data, pos, true);
}

// Asks only whether the target would take the drag; no drop is sent, so the bar stays as it was.
bool dragAccepted(QWidget* target, const QMimeData* data, const QPoint& pos)
{
    return dragTo(target, data, pos, false);
}

// Sends one mouse event straight to the widget. button is the button that changed and held is the
// set still down, as in QMouseEvent.
void mouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
           Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global position is mapped from the local one, so handlers that read either one see the
    // same point.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// Types the answer into the real input box, so its 255-character limit is the one tested.
class TypingPrompt : public QtPrompt
{
public:
    // Text to type. nameOf255Characters sets it to 300 characters, so the box's limit decides how
    // much arrives.
    QString typed;
    // Fills the dialog instead of running it, then reports Accepted. Any dialog that is not an
    // InputBox is answered Rejected.
    int runModal(QDialog& dialog) override
    {
        auto* box = qobject_cast<InputBox*>(&dialog);
        if (!box)
            return QDialog::Rejected;
        // Selecting everything first makes the typing replace whatever text the box opened with.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        return QDialog::Accepted;
    }
};

} // namespace

// Qt Test slots, each working in its own TempHome. Each slot named with _data supplies the rows
// for the slot of the same name, which reads them with QFETCH.
class TestEditorBar : public QObject
{
    Q_OBJECT

private slots:
    // With nothing stored, each bar starts with a single empty editor named Main. Shutdown then
    // saves default 0, the caption Main and an empty file for each bar.
    void firstRunGivesOneMainEditor()
    {
        TempHome home;
        QVERIFY(home.isValid());
        {
            EditorsWindow w;
            w.start();
            // Both bars are checked the same way, since each must set itself up on its own.
            for (EditorBar* bar : {&w.sql(), &w.script()}) {
                QCOMPARE(bar->captions(), QStringList{QStringLiteral("Main")});
                QCOMPARE(EditorsWindow::downCaptions(*bar), QStringList{QStringLiteral("Main")});
                QCOMPARE(bar->memo()->text(), QString());
            }
            // Shutdown happens inside the block, so the window is destroyed before a new store
            // reads what it saved.
            w.shutdown();
        }
        SettingsStore store;
        for (const QString& key : {SqlKey, ScriptKey}) {
            QCOMPARE(StoreView::defaultValue(store, key), std::optional<int>(0));
            QCOMPARE(StoreView::captions(store, key), QStringList{QStringLiteral("Main")});
        }
        // An empty but existing file: readText returns an empty string here, while it returns
        // nullopt for a file that does not exist.
        QCOMPARE(home.readText(QStringLiteral("TarnwickSelect000.txt")), std::optional<QString>(QString()));
        QCOMPARE(home.readText(QStringLiteral("TarnwickScript000.txt")), std::optional<QString>(QString()));
    }

    // With no drag, the default stays at 1, which is B. Dragging B before A, or to the end of the
    // bar, moves B to 0 or 2, and the saved default follows B's new position.
    void saveWritesBarOrder_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("droppedOn");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("storedDefault");

        QTest::newRow("A, B, C with B current") << QString() << QString() << QStringList{"A", "B", "C"} << 1;
        QTest::newRow("B dragged before A") << "B"
                                            << "A" << QStringList{"B", "A", "C"} << 0;
        QTest::newRow("B dragged to the end") << "B" << QString() << QStringList{"A", "C", "B"} << 2;
    }

    void saveWritesBarOrder()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, droppedOn);
        QFETCH(QStringList, stored);
        QFETCH(int, storedDefault);

        TempHome home;
        {
            auto w = openBar(home, {"A", "B", "C"}, 1);
            QCOMPARE(w->MemoSql->text(), textOf("B"));
            w->MemoSql->setText(QStringLiteral("edited B"));
            // A drop on a button places the dragged editor before that button. An empty droppedOn
            // means the free end of the bar, 3 pixels in from its right edge.
            if (!dragged.isEmpty()) {
                QWidget* target =
                    droppedOn.isEmpty() ? w->SpeedBarSql : EditorsWindow::buttonOf(w->sql(), droppedOn);
                const QPoint at = droppedOn.isEmpty() ? QPoint(w->SpeedBarSql->width() - 3, 5) : QPoint(3, 5);
                // dragData identifies the editor by its number, which numberOf looks up from the
                // caption.
                sendDrop(target,
                         w->editors->commandsSql().dragData(EditorsWindow::numberOf(w->sql(), dragged)), at);
            }
            QCOMPARE(w->sql().captions(), stored);
            w->shutdown();
        }
        SettingsStore store;
        QCOMPARE(StoreView::captions(store, SqlKey), stored);
        QCOMPARE(StoreView::defaultValue(store, SqlKey), std::optional<int>(storedDefault));
        // Files are written in the new bar order: file N holds the text of the editor now at
        // position N, and B's file holds the edited text.
        QStringList texts;
        for (const QString& caption : stored)
            texts << (caption == "B" ? QStringLiteral("edited B") : textOf(caption));
        QCOMPARE(fileTexts(home, 3), texts);

        // The next run shows the same bar with B current.
        EditorsWindow again;
        again.start();
        QCOMPARE(again.sql().captions(), stored);
        // After reloading, the numbers run 0, 1, 2 again, in bar order, whatever the order was
        // before.
        QCOMPARE(again.sql().order(), (QStringList{"0", "1", "2"}));
        QCOMPARE(EditorsWindow::downCaptions(again.sql()), QStringList{"B"});
        QCOMPARE(again.MemoSql->text(), QStringLiteral("edited B"));
    }

    // A and B are edited, A is renamed, and B's file is replaced by a folder so writing it fails.
    // SaveSpeedBar throws, yet the captions and files 0 and 2 must still be saved, so one failed
    // file does not stop the rest.
    void saveGoesOnPastAFileItCannotWrite()
    {
        TempHome home;
        auto w = openBar(home, {"A", "B", "C"}, 0);
        // Switching to B and back leaves edits in both buffers; B's is the one whose file cannot
        // be written.
        w->sql().SpeedButtonClick(w->sql().button(1));
        w->MemoSql->setText(QStringLiteral("edited B"));
        w->sql().SpeedButtonClick(w->sql().button(0));
        w->MemoSql->setText(QStringLiteral("edited A"));
        w->sql().setCaption(0, QStringLiteral("A2"));
        QVERIFY(QFile::remove(home.textFile(fileName(1))));
        QVERIFY(QDir().mkpath(home.textFile(fileName(1))));

        QVERIFY_THROWS_EXCEPTION(EditorFileError, w->sql().SaveSpeedBar());
        SettingsStore store;
        QCOMPARE(StoreView::captions(store, SqlKey), (QStringList{"A2", "B", "C"}));
        QCOMPARE(home.readText(fileName(0)), std::optional<QString>("edited A"));
        QCOMPARE(home.readText(fileName(2)), std::optional<QString>(textOf("C")));
    }

    void unreadableFileIsNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed"); // into the editor whose file could not be read

        // Each command runs with file 0 unreadable and nothing typed. The last row also types into
        // that editor before closing, so there is text to keep.
        for (const char* command : {"close", "rename", "new", "delete the other"})
            QTest::newRow(command) << command << QString();
        QTest::newRow("typed into it, close") << "close"
                                              << "select 'typed';";
    }

    void unreadableFileIsNeverWrittenOver()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        TempHome home;
        const QString path = home.textFile(fileName(0));
        const QString target = home.textFile(QStringLiteral("elsewhere"));
        // Before start, file 0 becomes a symbolic link to an empty folder, so loading it fails.
        auto w = openBar(home, {"A", "B"}, 0, [&] {
            // A link to a folder: it exists, and no text can be read from it.
            QFile::remove(path);
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::link(target, path));
        });
        // Exactly one problem is reported, naming the path, and the editor opens empty instead of
        // refusing to start.
        QCOMPARE(w->sql().readProblems().size(), 1);
        QVERIFY2(w->sql().readProblems().first().contains(path), qPrintable(w->sql().readProblems().first()));
        QVERIFY(w->sql().readProblems().first().contains("not a regular file"));
        QCOMPARE(w->MemoSql->text(), QString());
        if (!typed.isEmpty())
            QTest::keyClicks(w->MemoSql, typed);

        // Commands that save may throw EditorFileError; its message is kept for the checks below
        // instead of ending the test.
        std::optional<QString> failure;
        try {
            if (command == "close") {
                w->shutdown();
            } else if (command == "rename") {
                w->prompt.expectInput(QStringLiteral("A2"));
                w->editors->RenameAbaSqlClick();
            } else if (command == "new") {
                w->prompt.expectInput(QStringLiteral("C"));
                w->editors->PopupSpeedBarInsertSqlItemClick();
                w->shutdown();
            } else {
                // Makes B current, so the delete removes B and leaves the unreadable editor A in
                // place.
                w->sql().SpeedButtonClick(w->sql().button(1));
                w->prompt.expectYesNo(true);
                w->editors->DeleteAbaSqlClick();
                w->shutdown();
            }
        } catch (const EditorFileError& e) {
            failure = QString::fromStdString(e.what());
        }
        // Every prompt the command raised must have been scripted; otherwise the failure lists all
        // the calls.
        QVERIFY2(w->prompt.unexpectedCalls().isEmpty(),
                 qPrintable(ScriptedPrompt::describe(w->prompt.calls())));
        // The link and its folder must be left alone: still a link, with the same target, and the
        // folder still empty.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QVERIFY(QDir(target).isEmpty());
        // With nothing typed there is nothing to save, so no error may be raised. Typed text goes
        // to path + ".unsaved", and the error must name that file.
        if (typed.isEmpty()) {
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        } else {
            // What was typed is kept beside the file, and the failure says where.
            QVERIFY(failure);
            QVERIFY2(failure->contains(path + ".unsaved"), qPrintable(*failure));
            QCOMPARE(home.readText(fileName(0) + ".unsaved"), std::optional<QString>(typed));
        }
        // B's file must keep its seeded text in every command except the one that deletes B.
        if (command != "delete the other")
            QCOMPARE(home.readText(fileName(1)), std::optional<QString>(textOf("B")));
    }

    // Over three sessions, text is typed into the editor whose file is a link to a folder. Each
    // session's rescue goes to a new file, ".unsaved", then ".unsaved.1", then ".unsaved.2", so
    // none of them overwrites an earlier one.
    void rescuedTextIsNeverReplacedBySessionsToCome()
    {
        TempHome home;
        const QString path = home.textFile(fileName(0));
        const QString target = home.textFile(QStringLiteral("elsewhere"));
        const QStringList typed{"select 'first session';", "select 'second session';", "select 'third';"};
        QStringList rescues;
        for (int session = 0; session < typed.size(); ++session) {
            std::unique_ptr<EditorsWindow> w;
            // Only the first session seeds the bar and the link. Later sessions start on the store
            // and link left by the session before.
            if (session == 0) {
                w = openBar(home, {"A", "B"}, 0, [&] {
                    QFile::remove(path);
                    QVERIFY(QDir().mkpath(target));
                    QVERIFY(QFile::link(target, path));
                });
            } else {
                w = std::make_unique<EditorsWindow>();
                w->start();
                w->window.show();
            }
            // The start-up box names every rescue of the sessions before.
            const QString problem = w->sql().readProblems().value(0);
            QVERIFY2(problem.contains(path), qPrintable(problem));
            for (const QString& rescue : std::as_const(rescues))
                QVERIFY2(problem.contains(rescue), qPrintable(problem));
            // In the first session no rescue exists yet, so the problem text must not mention one.
            if (rescues.isEmpty())
                QVERIFY2(!problem.contains(".unsaved"), qPrintable(problem));

            // Focus on the memo, so the key clicks go into it.
            w->MemoSql->setFocus();
            // Saved twice in one session (typing pauses): the same file, not a new one each time.
            QTest::keyClicks(w->MemoSql, typed.at(session).left(5));
            // The first five characters are saved mid-session and throw. The rest of the text,
            // saved at shutdown, must go to the same rescue file.
            QVERIFY_THROWS_EXCEPTION(EditorFileError, w->sql().saveChanges());
            QTest::keyClicks(w->MemoSql, typed.at(session).mid(5));
            std::optional<QString> failure;
            try {
                w->shutdown();
            } catch (const EditorFileError& e) {
                failure = QString::fromStdString(e.what());
            }
            // Session 0 expects path + ".unsaved" and session 2 expects path + ".unsaved.2".
            const QString expected =
                path + ".unsaved" + (session == 0 ? QString() : QStringLiteral(".%1").arg(session));
            QVERIFY(failure);
            QVERIFY2(failure->contains(expected), qPrintable(*failure));
            rescues << expected;
            QVERIFY(QDir(target).isEmpty());
        }
        // Exactly one rescue file per session, each with that session's full text, which shows
        // that the mid-session save and the shutdown wrote the same file.
        QCOMPARE(QDir(home.dataFolder()).entryList({fileName(0) + ".unsaved*"}, QDir::Files).size(),
                 typed.size());
        for (int session = 0; session < typed.size(); ++session) {
            const QString name =
                fileName(0) + ".unsaved" + (session == 0 ? QString() : QStringLiteral(".%1").arg(session));
            QCOMPARE(home.readText(name), std::optional<QString>(typed.at(session)));
        }
    }

    void unchangedTextsKeepTheirBytes_data()
    {
        QTest::addColumn<QString>("command");
        // The kept editor is A at index 1. Only deleting X, the editor before it, moves A to index
        // 0.
        QTest::addColumn<int>("position"); // where the kept text lies afterwards

        QTest::newRow("close") << "close" << 1;
        QTest::newRow("switch to it and back, close") << "switch" << 1;
        QTest::newRow("rename") << "rename" << 1;
        QTest::newRow("new") << "new" << 1;
        QTest::newRow("delete the editor before it") << "delete" << 0;
    }

    void unchangedTextsKeepTheirBytes()
    {
        QFETCH(QString, command);
        QFETCH(int, position);
        TempHome home;
        // Not UTF-8 and LF line ends: bytes that a rewrite would change.
        const QByteArray bytes("select 'a\xe7\xe3o'\nfrom t\n");
        // Overwrites A's file, which openBar wrote, with bytes that encode did not produce. Since
        // A is never edited, every command must leave those exact bytes.
        auto w = openBar(home, {"X", "A"}, 0, [&] { home.writeRaw(fileName(1), bytes); });
        if (command == "switch") {
            w->sql().SpeedButtonClick(w->sql().button(1));
            // The text is shown decoded, but switching away and back without editing must not
            // rewrite the file.
            QCOMPARE(w->MemoSql->text(), QStringLiteral("select 'ação'\nfrom t\n"));
            w->sql().SpeedButtonClick(w->sql().button(0));
        } else if (command == "rename") {
            w->prompt.expectInput(QStringLiteral("X2"));
            w->editors->RenameAbaSqlClick();
        } else if (command == "new") {
            w->prompt.expectInput(QStringLiteral("Y"));
            w->editors->PopupSpeedBarInsertSqlItemClick();
        } else if (command == "delete") {
            // X is current, so the delete removes X and A moves to position 0. File 0 must then
            // hold A's original bytes.
            w->prompt.expectYesNo(true);
            w->editors->DeleteAbaSqlClick();
            QCOMPARE(w->sql().captions(), QStringList{"A"});
        }
        w->shutdown();
        QVERIFY2(w->prompt.unexpectedCalls().isEmpty(),
                 qPrintable(ScriptedPrompt::describe(w->prompt.calls())));
        QFile file(home.textFile(fileName(position)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void loadsStoredBar_data()
    {
        QTest::addColumn<Subkeys>("subkeys");
        QTest::addColumn<std::optional<int>>("storedDefault");
        // Indexes of the files left unwritten; the editors at those positions load empty.
        QTest::addColumn<QList<int>>("missingFiles");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("savedDefault");

        const QStringList abc{"A", "B", "C"};
        const Subkeys stored{{"00", "A"}, {"01", "B"}, {"02", "C"}};
        // An empty caption is still an editor, not the end of the list, so C after it is loaded
        // too.
        QTest::newRow("empty caption keeps the editors after it")
            << Subkeys{{"00", "A"}, {"01", ""}, {"02", "C"}} << std::optional<int>(0) << QList<int>{}
            << QStringList{"A", "", "C"} << 0 << QStringList{"A", "", "C"} << 0;
        // nullopt stands for a subkey with no caption value; it loads and saves as "Main", and
        // default 2 makes C current.
        QTest::newRow("missing caption is Main")
            << Subkeys{{"00", "A"}, {"01", std::nullopt}, {"02", "C"}} << std::optional<int>(2)
            << QList<int>{} << QStringList{"A", "Main", "C"} << 2 << QStringList{"A", "Main", "C"} << 2;
        // A default of 3 with three editors, or 40, -1 or none at all, is out of range, and each
        // of these falls back to editor 0.
        QTest::newRow("default equal to the count")
            << stored << std::optional<int>(3) << QList<int>{} << abc << 0 << abc << 0;
        QTest::newRow("default far above")
            << stored << std::optional<int>(40) << QList<int>{} << abc << 0 << abc << 0;
        QTest::newRow("negative default")
            << stored << std::optional<int>(-1) << QList<int>{} << abc << 0 << abc << 0;
        QTest::newRow("no default") << stored << std::optional<int>() << QList<int>{} << abc << 0 << abc << 0;
        QTest::newRow("missing text file")
            << stored << std::optional<int>(1) << QList<int>{1} << abc << 1 << abc << 1;
    }

    void loadsStoredBar()
    {
        QFETCH(Subkeys, subkeys);
        QFETCH(std::optional<int>, storedDefault);
        QFETCH(QList<int>, missingFiles);
        QFETCH(QStringList, loaded);
        QFETCH(int, current);
        QFETCH(QStringList, saved);
        QFETCH(int, savedDefault);

        TempHome home;
        {
            SettingsStore store;
            StoreView::seedBar(store, SqlKey, subkeys, storedDefault);
        }
        // Writes four files, one more than any bar here has editors, skipping the ones the row
        // lists as missing.
        for (int i = 0; i < 4; ++i)
            if (!missingFiles.contains(i))
                home.writeRaw(fileName(i), QStringLiteral("file %1").arg(i).toUtf8());
        {
            EditorsWindow w;
            w.start();
            QCOMPARE(w.sql().captions(), loaded);
            QCOMPARE(w.sql().current(), current);
            // Exactly one button is down: the current editor's.
            QCOMPARE(EditorsWindow::downCaptions(w.sql()), QStringList{loaded.at(current)});
            QCOMPARE(w.MemoSql->text(),
                     missingFiles.contains(current) ? QString() : QStringLiteral("file %1").arg(current));
            // What is typed lands in the current editor's buffer.
            w.MemoSql->setText(QStringLiteral("typed"));
            w.shutdown();
        }
        SettingsStore store;
        QCOMPARE(StoreView::captions(store, SqlKey), saved);
        // Saving writes one subkey per editor, with nothing left over from what was seeded.
        QCOMPARE(StoreView::subKeys(store, SqlKey).size(), saved.size());
        QCOMPARE(StoreView::defaultValue(store, SqlKey), std::optional<int>(savedDefault));
        // The typed text went to the current editor, whose file number equals the saved default.
        QCOMPARE(home.readText(fileName(savedDefault)), std::optional<QString>(QStringLiteral("typed")));
    }

    // Keys deleted by hand leave gaps: every editor after them is kept, with its own text.
    void gapsKeepEveryEditorAndItsText()
    {
        TempHome home;
        {
            SettingsStore store;
            // Subkeys 00, 02, 03 and 05 with default 5. The default names subkey 05, which is at
            // position 3, so editor 3 must be current.
            StoreView::seedBar(store, SqlKey, Subkeys{{"00", "A"}, {"02", "C"}, {"03", ""}, {"05", "F"}}, 5);
        }
        // Files are written under the subkey numbers, so the texts show which subkey each editor
        // was loaded from.
        for (int i : {0, 2, 3, 5})
            home.writeRaw(fileName(i), QStringLiteral("file %1").arg(i).toUtf8());
        {
            EditorsWindow w;
            w.start();
            QCOMPARE(w.sql().captions(), (QStringList{"A", "C", "", "F"}));
            QCOMPARE(w.sql().current(), 3);
            QCOMPARE(w.MemoSql->text(), QStringLiteral("file 5"));
            const QList<int> files{0, 2, 3, 5};
            // Clicking each button in turn must show the text of the file for its own subkey, not
            // the file for its position.
            for (int position = 0; position < files.size(); ++position) {
                w.sql().SpeedButtonClick(w.sql().button(position));
                QCOMPARE(w.MemoSql->text(), QStringLiteral("file %1").arg(files.at(position)));
            }
            w.shutdown();
        }
        SettingsStore store;
        // Saving closes the gaps: the default becomes 3, and files 0 to 3 take the texts of the
        // old files 0, 2, 3 and 5.
        QCOMPARE(StoreView::captions(store, SqlKey), (QStringList{"A", "C", "", "F"}));
        QCOMPARE(StoreView::defaultValue(store, SqlKey), std::optional<int>(3));
        QCOMPARE(fileTexts(home, 4), (QStringList{"file 0", "file 2", "file 3", "file 5"}));
    }

    void hundredAndFirstEditor()
    {
        TempHome home;
        {
            SettingsStore store;
            Subkeys subkeys;
            // 101 editors. A width of 2 pads but never cuts, so subkey 100 is "100" and follows
            // "99".
            for (int i = 0; i <= 100; ++i)
                subkeys[QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))] = QStringLiteral("E%1").arg(i);
            StoreView::seedBar(store, SqlKey, subkeys, 100);
            home.writeRaw(QStringLiteral("TarnwickSelect100.txt"), "the last one");
        }
        {
            EditorsWindow w;
            w.start();
            // Every editor is loaded, the 101st included, and the default of 100 makes E100
            // current with its own file's text.
            QCOMPARE(w.sql().editorCount(), 101);
            QCOMPARE(w.sql().caption(w.sql().current()), QStringLiteral("E100"));
            QCOMPARE(w.MemoSql->text(), QStringLiteral("the last one"));
            w.MemoSql->setText(QStringLiteral("changed"));
            w.shutdown();
        }
        SettingsStore store;
        // Saving writes subkey "100" with its caption and nothing beyond it.
        QCOMPARE(StoreView::readString(store, SqlKey + "\\100", "Caption"), QStringLiteral("E100"));
        QVERIFY(!StoreView::keyExists(store, SqlKey + "\\101"));
        QCOMPARE(home.readText(QStringLiteral("TarnwickSelect100.txt")), std::optional<QString>("changed"));
    }

    void switchingKeepsEachText()
    {
        TempHome home;
        auto w = openBar(home, {"A", "B"}, 0);
        // Only A's text is edited, so B's seeded text shows which buffer the memo is loading from.
        w->MemoSql->setText(QStringLiteral("edited A"));
        QTest::mouseClick(EditorsWindow::buttonOf(w->sql(), "B"), Qt::LeftButton);
        QCOMPARE(w->MemoSql->text(), textOf("B"));
        // Switching away stores the memo text into the buffer of the editor being left, one entry
        // per line.
        QCOMPARE(*w->sql().buffer(0), QStringList{"edited A"});
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"B"});

        // The button already down: its text is kept, shown again, caret back at the start.
        w->MemoSql->setText(QStringLiteral("edited B\nsecond line"));
        w->MemoSql->setCursorPosition(1, 4);
        QTest::mouseClick(EditorsWindow::buttonOf(w->sql(), "B"), Qt::LeftButton);
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"B"});
        QCOMPARE(*w->sql().buffer(1), (QStringList{"edited B", "second line"}));
        QCOMPARE(w->MemoSql->text(), QStringLiteral("edited B\nsecond line"));
        int line = -1, index = -1;
        w->MemoSql->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 0);
        QVERIFY(w->MemoSql->hasFocus());

        // Going back to A restores the edit kept in its buffer.
        QTest::mouseClick(EditorsWindow::buttonOf(w->sql(), "A"), Qt::LeftButton);
        QCOMPARE(w->MemoSql->text(), QStringLiteral("edited A"));
        // The script bar is not touched by the SQL bar.
        QCOMPARE(w->script().captions(), QStringList{"Main"});
    }

    void deleteCurrentEditor_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("droppedOn");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QString>("current");

        // The editor to the left of a deleted one becomes current. When the first editor is
        // deleted, the new first one (B) becomes current. In the row with a drag, A dropped on C
        // gives B, A, C, so deleting A makes B current.
        QTest::newRow("B of A, B, C") << QString() << QString() << "B" << QStringList{"A", "C"} << "A";
        QTest::newRow("A of A, B, C") << QString() << QString() << "A" << QStringList{"B", "C"} << "B";
        QTest::newRow("A of B, A, C after a drag") << "A"
                                                   << "C"
                                                   << "A" << QStringList{"B", "C"} << "B";
        QTest::newRow("C of A, B, C") << QString() << QString() << "C" << QStringList{"A", "B"} << "B";
    }

    void deleteCurrentEditor()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, droppedOn);
        QFETCH(QString, deleted);
        QFETCH(QStringList, bar);
        QFETCH(QString, current);

        TempHome home;
        auto w = openBar(home, {"A", "B", "C"}, 0);
        if (!dragged.isEmpty())
            sendDrop(EditorsWindow::buttonOf(w->sql(), droppedOn),
                     w->editors->commandsSql().dragData(EditorsWindow::numberOf(w->sql(), dragged)), {3, 5});
        // The click makes the editor current, since the delete acts on the current editor.
        QTest::mouseClick(EditorsWindow::buttonOf(w->sql(), deleted), Qt::LeftButton);
        w->prompt.expectYesNo(true);
        w->editors->DeleteAbaSqlClick();

        // Exactly one question is asked, and its text quotes the caption.
        QCOMPARE(w->prompt.calls().size(), 1);
        QCOMPARE(w->prompt.calls().at(0).text,
                 QStringLiteral("Are you sure you want to delete speed button \"%1\" ?").arg(deleted));
        QCOMPARE(w->sql().captions(), bar);
        // The numbers are reassigned 0 and 1 after the delete.
        QCOMPARE(w->sql().order(), (QStringList{"0", "1"}));
        QCOMPARE(w->sql().caption(w->sql().current()), current);
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{current});
        QCOMPARE(w->MemoSql->text(), textOf(current));

        SettingsStore store;
        QCOMPARE(StoreView::captions(store, SqlKey), bar);
        // The files are rewritten compactly: files 0 and 1 get the remaining editors' texts in bar
        // order.
        QCOMPARE(fileTexts(home, 2), (QStringList{textOf(bar.at(0)), textOf(bar.at(1))}));
        // The file past the end keeps what it had; nothing reads it.
        QCOMPARE(home.readText(fileName(2)), std::optional<QString>(textOf("C")));
    }

    void deleteIsRefusedOrDeclined_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<Kind>>("asked");

        // Deleting the only editor is refused with an information message. With two editors the
        // Yes/No question is answered No.
        QTest::newRow("only editor") << QStringList{"A"} << QList<Kind>{Kind::Information};
        QTest::newRow("answered No") << QStringList{"A", "B"} << QList<Kind>{Kind::YesNo};
    }

    void deleteIsRefusedOrDeclined()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<Kind>, asked);

        TempHome home;
        auto w = openBar(home, captions, 0);
        w->MemoSql->setText(QStringLiteral("not saved"));
        // An answer is scripted only for the Yes/No row; the information message in the other row
        // is only checked after the fact.
        if (asked.first() == Kind::YesNo)
            w->prompt.expectYesNo(false);
        w->editors->DeleteAbaSqlClick();

        QCOMPARE(w->prompt.kinds(), asked);
        QVERIFY(w->prompt.unexpectedCalls().isEmpty());
        if (asked.first() == Kind::Information)
            QCOMPARE(w->prompt.calls().at(0).text, QStringLiteral("Not possible to erase all buttons."));
        QCOMPARE(w->sql().captions(), captions);
        QCOMPARE(w->MemoSql->text(), QStringLiteral("not saved"));
        // Neither path saves anything: the memo keeps its unsaved text and file 0 keeps its seeded
        // text.
        QCOMPARE(home.readText(fileName(0)), std::optional<QString>(textOf("A")));
    }

    void newEditor_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("bar");

        // The name X is added at the end. Cancelling (nullopt) or giving an empty name adds
        // nothing.
        QTest::newRow("named X") << std::optional<QString>("X") << QStringList{"A", "B", "X"};
        QTest::newRow("cancel") << std::optional<QString>() << QStringList{"A", "B"};
        QTest::newRow("empty name") << std::optional<QString>("") << QStringList{"A", "B"};
    }

    void newEditor()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, bar);

        TempHome home;
        auto w = openBar(home, {"A", "B"}, 0);
        w->MemoSql->setText(QStringLiteral("edited A"));
        // expectInput takes an optional, and nullopt answers the input box with Cancel.
        w->prompt.expectInput(answer);
        w->editors->PopupSpeedBarInsertSqlItemClick();

        QCOMPARE(w->prompt.calls().at(0).text, QStringLiteral("Enter a new speed button name"));
        QCOMPARE(w->prompt.calls().at(0).details, QString());
        QCOMPARE(w->sql().captions(), bar);
        SettingsStore store;
        // Adding an editor does not save the captions; they reach the store only at shutdown, as
        // checked at the end.
        QCOMPARE(StoreView::captions(store, SqlKey), (QStringList{"A", "B"}));
        // Two captions means nothing was added, so A's edit stays unsaved in the memo and its
        // file.
        if (bar.size() == 2) {
            QCOMPARE(w->MemoSql->text(), QStringLiteral("edited A"));
            QCOMPARE(home.readText(fileName(0)), std::optional<QString>(textOf("A")));
            return;
        }
        // A's text was saved first; the new editor stands at the right end, down and empty.
        QCOMPARE(home.readText(fileName(0)), std::optional<QString>("edited A"));
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"X"});
        QCOMPARE(w->sql().current(), 2);
        QCOMPARE(w->MemoSql->text(), QString());
        QVERIFY(w->MemoSql->hasFocus());
        w->MemoSql->setText(QStringLiteral("text of X"));
        w->shutdown();
        QCOMPARE(StoreView::captions(store, SqlKey), bar);
        QCOMPARE(home.readText(fileName(2)), std::optional<QString>("text of X"));
    }

    void renameCurrentEditor_data()
    {
        QTest::addColumn<bool>("scriptBar");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("caption");
        // Whether the store and the file hold the rename and the edit afterwards. Only the SQL
        // bar's empty answer leaves both unsaved.
        QTest::addColumn<bool>("saved");

        const QString sqlPrompt = QStringLiteral("Enter a new name for the sql \"Main\"");
        const QString scriptPrompt = QStringLiteral("Enter a new name for \"Main\"");
        QTest::newRow("sql: new name")
            << false << std::optional<QString>("Report") << sqlPrompt << "Report" << true;
        QTest::newRow("sql: cancel") << false << std::optional<QString>() << sqlPrompt << "Main" << true;
        QTest::newRow("sql: empty") << false << std::optional<QString>("") << sqlPrompt << "Main" << false;
        QTest::newRow("script: new name")
            << true << std::optional<QString>("Nightly") << scriptPrompt << "Nightly" << true;
        QTest::newRow("script: cancel") << true << std::optional<QString>() << scriptPrompt << "Main" << true;
    }

    void renameCurrentEditor()
    {
        QFETCH(bool, scriptBar);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, prompt);
        QFETCH(QString, caption);
        QFETCH(bool, saved);

        TempHome home;
        EditorsWindow w;
        w.start();
        w.window.show();
        // The bar under test, so the same steps serve both rows.
        EditorBar& bar = scriptBar ? w.script() : w.sql();
        bar.memo()->setText(QStringLiteral("edited"));
        w.prompt.expectInput(answer);
        scriptBar ? w.editors->RenameAbaScriptClick() : w.editors->RenameAbaSqlClick();

        QCOMPARE(w.prompt.calls().at(0).text, prompt);
        QCOMPARE(w.prompt.calls().at(0).details, QStringLiteral("Main"));
        QCOMPARE(bar.captions(), QStringList{caption});
        // The button is resized on rename to the caption's text width plus 20 pixels: a caption 40
        // pixels wide gives a button 60 pixels wide.
        QCOMPARE(bar.button(0)->width(), w.window.fontMetrics().horizontalAdvance(caption) + 20);
        SettingsStore store;
        const QString key = scriptBar ? ScriptKey : SqlKey;
        // The script bar uses its own file name, with Script in place of Select, for editor 0.
        const QString file = scriptBar ? QStringLiteral("TarnwickScript000.txt") : fileName(0);
        // Unsaved, the store holds only what the first load created: subkey "00" without a caption.
        QCOMPARE(StoreView::captions(store, key),
                 QStringList{saved ? caption : QStringLiteral("(no caption)")});
        // When unsaved, the file does not exist at all, so readText gives nullopt.
        QCOMPARE(home.readText(file), saved ? std::optional<QString>("edited") : std::optional<QString>());
    }

    void nameOf255Characters()
    {
        TempHome home;
        TypingPrompt typing;
        // 300 characters typed, of which the real box keeps 255, and that is also what survives a
        // restart.
        typing.typed = QString(300, QLatin1Char('n'));
        {
            EditorsWindow w;
            w.start();
            // A command object is built directly on the SQL bar with the typing prompt, so the
            // real InputBox runs instead of the window's scripted prompt.
            EditorBarCommands commands(w.sql(), typing, EditorBarCommandNames::sql());
            commands.PopupSpeedBarInsertItemClick();
            QCOMPARE(w.sql().captions(), (QStringList{"Main", QString(255, QLatin1Char('n'))}));
            w.shutdown();
        }
        EditorsWindow again;
        again.start();
        QCOMPARE(again.sql().captions(), (QStringList{"Main", QString(255, QLatin1Char('n'))}));
    }

    void dropReorders_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("droppedOn"); // empty: the free part of the bar
        QTest::addColumn<QStringList>("bar");

        // A drop on a button places the dragged editor before it. Dropping A on itself or on B,
        // which already follows it, changes nothing. The free part of the bar sends the editor to
        // the end.
        QTest::newRow("C on A") << "C"
                                << "A" << QStringList{"C", "A", "B"};
        QTest::newRow("A on B") << "A"
                                << "B" << QStringList{"A", "B", "C"};
        QTest::newRow("A on itself") << "A"
                                     << "A" << QStringList{"A", "B", "C"};
        QTest::newRow("A on C") << "A"
                                << "C" << QStringList{"B", "A", "C"};
        QTest::newRow("A on the free bar") << "A" << QString() << QStringList{"B", "C", "A"};
        QTest::newRow("C on the free bar") << "C" << QString() << QStringList{"A", "B", "C"};
    }

    void dropReorders()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, droppedOn);
        QFETCH(QStringList, bar);

        TempHome home;
        auto w = openBar(home, {"A", "B", "C"}, 1);
        QWidget* target = droppedOn.isEmpty() ? w->SpeedBarSql : EditorsWindow::buttonOf(w->sql(), droppedOn);
        const QPoint at = droppedOn.isEmpty() ? QPoint(w->SpeedBarSql->width() - 3, 5) : QPoint(3, 5);
        sendDrop(target, w->editors->commandsSql().dragData(EditorsWindow::numberOf(w->sql(), dragged)), at);

        QCOMPARE(w->sql().captions(), bar);
        // Activating the layout moves the buttons now, so their x positions show the new order.
        w->SpeedBarSql->layout()->activate();
        // The buttons stand in the new order too, and numbers and the current editor stay.
        QList<QToolButton*> buttons;
        for (const QString& caption : bar)
            buttons << EditorsWindow::buttonOf(w->sql(), caption);
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY(buttons.at(i - 1)->x() < buttons.at(i)->x());
        // The ">>>" button stays left of every editor button.
        QVERIFY(w->sql().BtnNew()->x() < buttons.first()->x());
        // Reordering keeps each editor's number and the current editor (B), and it does not save;
        // the store still holds the seeded order.
        QCOMPARE(EditorsWindow::numberOf(w->sql(), "A"), 0);
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"B"});
        SettingsStore store;
        QCOMPARE(StoreView::captions(store, SqlKey), (QStringList{"A", "B", "C"}));
    }

    void dragIsAcceptedOnItsOwnBarOnly()
    {
        TempHome home;
        auto w = openBar(home, {"A", "B"}, 0);
        EditorBarCommands& sql = w->editors->commandsSql();
        // Drag data from this bar's own commands, from the script bar's commands, and plain text:
        // only the first may be accepted.
        std::unique_ptr<QMimeData> own(sql.dragData(1));
        std::unique_ptr<QMimeData> script(w->editors->commandsScript().dragData(0));
        QMimeData text;
        text.setText(QStringLiteral("B"));
        QToolButton* a = EditorsWindow::buttonOf(w->sql(), "A");

        QVERIFY(dragAccepted(a, own.get(), {3, 5}));
        QVERIFY(!dragAccepted(a, script.get(), {3, 5}));
        QVERIFY(!dragAccepted(a, &text, {3, 5}));
        QVERIFY(dragAccepted(w->SpeedBarSql, own.get(), {w->SpeedBarSql->width() - 3, 5}));
        // On the free bar, x 41 is accepted and x 40 or less is refused. That is the span of the
        // 40-pixel ">>>" button, which stands before the editor buttons.
        QVERIFY(dragAccepted(w->SpeedBarSql, own.get(), {41, 5}));
        QVERIFY(!dragAccepted(w->SpeedBarSql, own.get(), {40, 5}));
        QVERIFY(!dragAccepted(w->SpeedBarSql, own.get(), {10, 5}));

        // A drop over ">>>" or of another bar's button changes nothing.
        sendDrop(w->SpeedBarSql, sql.dragData(0), {10, 5});
        // The script bar's data dropped on an SQL button is ignored too.
        sendDrop(EditorsWindow::buttonOf(w->sql(), "B"), w->editors->commandsScript().dragData(0), {3, 5});
        QCOMPARE(w->sql().captions(), (QStringList{"A", "B"}));
    }

    void rightButtonDragsOrOpensTheMenu()
    {
        TempHome home;
        auto w = openBar(home, {"A", "B", "C"}, 0);
        EditorBarCommands& commands = w->editors->commandsSql();
        QList<QToolButton*> dragged;
        // Replaces starting a drag with a recorder, so the test sees which button would start a
        // drag instead of starting one.
        commands.setDragStarter([&dragged](QToolButton* b) { dragged << b; });
        QToolButton* b = EditorsWindow::buttonOf(w->sql(), "B");
        QToolButton* c = EditorsWindow::buttonOf(w->sql(), "C");

        // With Shift held the move starts nothing; the release is still a right click, which makes
        // the editor current and opens the button menu.
        mouse(c, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
        mouse(c, QEvent::MouseMove, {30, 5}, Qt::NoButton, Qt::RightButton, Qt::ShiftModifier);
        // After the Shift move, A is still down, so the move made nothing current.
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"A"});
        QVERIFY(!commands.PopupSpeedBar()->isVisible());
        mouse(c, QEvent::MouseButtonRelease, {30, 5}, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"C"});
        QCOMPARE(w->MemoSql->text(), textOf("C"));
        // The right-click release opens the button menu; it is hidden again before the next part.
        QVERIFY(commands.PopupSpeedBar()->isVisible());
        commands.PopupSpeedBar()->hide();

        // The right button alone: the first move makes B current, the drag starts 10 pixels on.
        mouse(b, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
        mouse(b, QEvent::MouseMove, {6, 5}, Qt::NoButton, Qt::RightButton);
        QCOMPARE(EditorsWindow::downCaptions(w->sql()), QStringList{"B"});
        QCOMPARE(w->MemoSql->text(), textOf("B"));
        // From the press at (5,5), the point (15,14) is 10 across and 9 down, and it starts
        // nothing. The point (6,15) is 10 down from both the press and the first move, and it
        // starts the drag.
        mouse(b, QEvent::MouseMove, {15, 14}, Qt::NoButton, Qt::RightButton);
        QVERIFY(dragged.isEmpty());
        mouse(b, QEvent::MouseMove, {6, 15}, Qt::NoButton, Qt::RightButton);
        QCOMPARE(dragged, QList<QToolButton*>{b});
        // The release that ends a drag opens no menu.
        mouse(b, QEvent::MouseButtonRelease, {6, 15}, Qt::RightButton, Qt::NoButton);
        QVERIFY(!commands.PopupSpeedBar()->isVisible());
        QCOMPARE(dragged.size(), 1);
    }

    void menusOfTheBars_data()
    {
        QTest::addColumn<bool>("scriptBar");
        QTest::addColumn<QStringList>("names");

        // The object names differ between the bars, including the differing case of
        // deleteAbaScript and the hint item's name, so each bar is checked against its own list.
        QTest::newRow("sql") << false << QStringList{"PopupSpeedBarInsertSql", "PopupSpeedBarInsertSqlItem",
                                                     "PopupSpeedBarSql",       "RenameAbaSql",
                                                     "DeleteAbaSql",           "UseRightbuttontomove1"};
        QTest::newRow("script") << true
                                << QStringList{"PopupSpeedBarInsertScript", "PopupSpeedBarInsertScriptItem",
                                               "PopupSpeedBarScript",       "RenameAbaScript",
                                               "deleteAbaScript",           "MenuItem4"};
    }

    void menusOfTheBars()
    {
        QFETCH(bool, scriptBar);
        QFETCH(QStringList, names);

        TempHome home;
        auto w = openBar(home, {"A", "B"}, 0);
        EditorBarCommands& commands = scriptBar ? w->editors->commandsScript() : w->editors->commandsSql();
        EditorBar& bar = scriptBar ? w->script() : w->sql();
        QMenu* insert = commands.PopupSpeedBarInsert();
        QMenu* menu = commands.PopupSpeedBar();
        QCOMPARE((QStringList{insert->objectName(), commands.PopupSpeedBarInsertItem()->objectName(),
                              menu->objectName(), commands.RenameAba()->objectName(),
                              commands.DeleteAba()->objectName(), commands.HintItem()->objectName()}),
                 names);
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The button menu has Rename, Delete, a separator (shown as "-") and the hint, in that
        // order.
        QCOMPARE(items, (QStringList{"Rename", "Delete", "-", "You can use right button to move ;-)"}));
        QCOMPARE(insert->actions().size(), 1);
        QCOMPARE(insert->actions().at(0)->text(), QStringLiteral("New Button"));
        QCOMPARE(bar.BtnNew()->text(), QStringLiteral(">>>"));
        // The ">>>" button is 40 pixels wide, which sets the refused span of the free bar in
        // dragIsAcceptedOnItsOwnBarOnly.
        QCOMPARE(bar.BtnNew()->width(), 40);
        QCOMPARE(bar.BtnNew()->toolTip(), QStringLiteral("Create a new SQL editor"));

        QTest::mouseClick(bar.BtnNew(), Qt::LeftButton);
        QVERIFY(insert->isVisible());
        insert->hide();
        // A context menu on the bar's free right end opens the insert menu, just as clicking ">>>"
        // does.
        QContextMenuEvent onBar(QContextMenuEvent::Mouse, {bar.bar()->width() - 3, 5},
                                bar.bar()->mapToGlobal(QPoint(bar.bar()->width() - 3, 5)));
        QCoreApplication::sendEvent(bar.bar(), &onBar);
        QVERIFY(insert->isVisible());
        insert->hide();
        // A context menu on the parameter panel opens the insert menu only for the SQL bar.
        QContextMenuEvent onPanel(QContextMenuEvent::Mouse, {5, 5},
                                  w->PanelParamBy->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(w->PanelParamBy, &onPanel);
        QCOMPARE(insert->isVisible(), !scriptBar);
        insert->hide();

        // The hint only tells; nothing changes and nothing is asked.
        const QStringList before = bar.captions();
        const int current = bar.current();
        commands.HintItem()->trigger();
        QCOMPARE(bar.captions(), before);
        QCOMPARE(bar.current(), current);
        QVERIFY(w->prompt.calls().isEmpty());
    }
};

// Creates the application and runs every test slot. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestEditorBar)
#include "tst_editor_bar.moc"
