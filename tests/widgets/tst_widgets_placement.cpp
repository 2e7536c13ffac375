/*
 * Tests WindowPlacement, which stores a window's geometry, state and extra pane heights in a
 * SettingsStore and later applies them, plus PlacementKeeper, which does the same on a dialog's
 * show and hide. Each test function gets a fresh temporary directory from init, so every
 * SettingsStore opened on settingsFile starts empty. PanedWindow pairs a widget with ExtraHeight
 * getter and setter lambdas over its heights map, so pane heights travel with the geometry.
 * Records come either from store or from writeRecord, which imitates older or hand-edited data;
 * they are read back through apply or, value by value, through storedInteger.
 */
#include "PlacementKeeper.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

namespace {

// Designed is the geometry before any apply, so a window still at Designed shows that nothing was
// applied; Stored is what the records hold.
const QRect Designed(30, 40, 320, 200);
const QRect Stored(100, 80, 400, 300);
// Placements are built with MainPath, yet the tests read and write records under MainKey, so they
// expect the one to map onto the other.
const QString MainPath = QStringLiteral("Main\\");
const QString MainKey = QStringLiteral("\\Software\\Tarnwick\\Main");

// A top-level window with two panes whose heights ride along in the record.
struct PanedWindow
{
    QWidget widget;
    // 150 and 90 are the heights a skipped apply must leave untouched.
    std::map<QString, int> heights{{"PageControlPrincipal", 150}, {"MemoSql", 90}};

    PanedWindow() { widget.setGeometry(Designed); }

    QList<ExtraHeight> extras()
    {
        QList<ExtraHeight> list;
        // The lambdas capture this, so the PanedWindow must outlive every WindowPlacement built
        // from it; heights[name] inserts the name if it is missing.
        for (const QString& name : {QStringLiteral("PageControlPrincipal"), QStringLiteral("MemoSql")})
            list.append(
                {name, [this, name] { return heights[name]; }, [this, name](int h) { heights[name] = h; }});
        return list;
    }

    // Each call builds a fresh WindowPlacement with the given version over the same widget and
    // heights.
    WindowPlacement placement(int version) { return WindowPlacement(widget, MainPath, version, extras()); }
};

QRect normalOf(const QWidget& window)
{
    // A maximised window's geometry() is the screen area, so the restore rect from normalGeometry
    // is what gets compared with Stored.
    return window.isMaximized() ? window.normalGeometry() : window.geometry();
}

// Writes a record by hand, the way an older version or a user may have left it.
// Values given as QString are written as text, ints as integers; invalid ones are left out.
void writeRecord(SettingsStore& store, const QString& path, const QList<std::pair<QString, QVariant>>& values)
{
    SettingsHandle handle(store);
    QVERIFY(handle.openKey(path, true));
    for (const auto& [name, value] : values) {
        // The QString check must come first, since a string QVariant is also valid and would
        // otherwise be written as an integer.
        if (value.typeId() == QMetaType::QString)
            handle.writeString(name, value.toString());
        else if (value.isValid())
            handle.writeInteger(name, value.toInt());
    }
    // Flushed so that a store opened later on the same file sees the record.
    handle.flush();
}

QList<std::pair<QString, QVariant>> geometryValues(const QRect& rect)
{
    return {{"Left", rect.x()}, {"Top", rect.y()}, {"Width", rect.width()}, {"Height", rect.height()}};
}

// nullopt when the key is missing or the value is not an integer, so a value written as text reads
// as absent here.
std::optional<int> storedInteger(SettingsStore& store, const QString& path, const QString& name)
{
    SettingsHandle handle(store);
    if (!handle.openKey(path, false) || !handle.isIntegerValue(name))
        return std::nullopt;
    return handle.readInteger(name);
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs init before every test function and every data row, so no record leaks from one row
    // into the next.
    void init();

    void roundTrip_data();
    void roundTrip();
    void versionRule_data();
    void versionRule();
    void valuesWrittenAsText_data();
    void valuesWrittenAsText();
    void nothingToApply_data();
    void nothingToApply();
    void offScreenRecordBroughtBack();
    void keeperAppliesOnShowAndStoresOnHide();

private:
    QString settingsFile() const { return FDir->filePath(QStringLiteral("settings.json")); }

    // Resetting the pointer in init deletes the previous directory together with its settings
    // file.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestPlacement::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestPlacement::roundTrip_data()
{
    QTest::addColumn<Qt::WindowStates>("state");
    QTest::addColumn<bool>("shown");

    QTest::newRow("normal, never shown") << Qt::WindowStates(Qt::WindowNoState) << false;
    QTest::newRow("normal, shown") << Qt::WindowStates(Qt::WindowNoState) << true;
    QTest::newRow("maximised, shown") << Qt::WindowStates(Qt::WindowMaximized) << true;
    QTest::newRow("maximised, never shown") << Qt::WindowStates(Qt::WindowMaximized) << false;
    QTest::newRow("minimised, shown") << Qt::WindowStates(Qt::WindowMinimized) << true;
}

void TestPlacement::roundTrip()
{
    QFETCH(Qt::WindowStates, state);
    QFETCH(bool, shown);

    {
        PanedWindow source;
        source.widget.setGeometry(Stored);
        source.heights = {{"PageControlPrincipal", 210}, {"MemoSql", 64}};
        if (shown)
            source.widget.show();
        // The state is set after show in the shown rows, so a visible window is stored while
        // maximised or minimised.
        source.widget.setWindowState(state);
        SettingsStore store(settingsFile());
        source.placement(3).store(store);
    }

    // A fresh store on the same file: the record must have reached the disk.
    SettingsStore store(settingsFile());
    PanedWindow target;
    if (shown)
        target.widget.show();
    // In the shown rows the target is visible before apply, so the record is applied to a live
    // window, not only to a hidden one.
    QVERIFY(target.placement(3).apply(store));

    QCOMPARE(target.widget.windowState(), state);
    QCOMPARE(normalOf(target.widget), Stored);
    QCOMPARE(target.heights["PageControlPrincipal"], 210);
    QCOMPARE(target.heights["MemoSql"], 64);
}

void TestPlacement::versionRule_data()
{
    QTest::addColumn<int>("recordVersion"); // -1: the record has no Version value
    QTest::addColumn<int>("windowVersion");
    QTest::addColumn<bool>("applied");

    QTest::newRow("same version applied") << 2 << 2 << true;
    QTest::newRow("newer record applied") << 5 << 2 << true;
    QTest::newRow("older record ignored") << 1 << 2 << false;
    // A missing Version counts as 0, so it passes only for a window version of 0; in general a
    // record applies when its version is at least the window's.
    QTest::newRow("record without version ignored") << -1 << 1 << false;
    QTest::newRow("record without version counts as 0") << -1 << 0 << true;
}

void TestPlacement::versionRule()
{
    QFETCH(int, recordVersion);
    QFETCH(int, windowVersion);
    QFETCH(bool, applied);

    SettingsStore store(settingsFile());
    auto values = geometryValues(Stored);
    values.append({"Height.MemoSql", 33});
    values.append({"Maximized", 1});
    // An invalid QVariant makes writeRecord leave Version out altogether.
    values.append({"Version", recordVersion >= 0 ? QVariant(recordVersion) : QVariant()});
    writeRecord(store, MainKey, values);

    PanedWindow window;
    QCOMPARE(window.placement(windowVersion).apply(store), applied);
    QCOMPARE(normalOf(window.widget), applied ? Stored : Designed);
    QCOMPARE(window.widget.isMaximized(), applied);
    QCOMPARE(window.heights["MemoSql"], applied ? 33 : 90);

    // The next store replaces the record whatever it was, and then applies.
    PanedWindow moved;
    moved.widget.setGeometry(QRect(12, 14, 250, 180));
    // Store writes the window's own version and Maximized 0 even over an older or versionless
    // record that apply refused.
    moved.placement(windowVersion).store(store);
    QCOMPARE(storedInteger(store, MainKey, "Version"), windowVersion);
    QCOMPARE(storedInteger(store, MainKey, "Left"), 12);
    QCOMPARE(storedInteger(store, MainKey, "Maximized"), 0);
    PanedWindow again;
    QVERIFY(again.placement(windowVersion).apply(store));
    QCOMPARE(again.widget.geometry(), QRect(12, 14, 250, 180));
    QVERIFY(!again.widget.isMaximized());
}

void TestPlacement::valuesWrittenAsText_data()
{
    QTest::addColumn<QString>("maximized"); // empty: value absent
    QTest::addColumn<QString>("minimized");
    QTest::addColumn<Qt::WindowStates>("expected");

    // clang-format off
    QTest::newRow("YES / n") << "YES" << "n" << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("y / FALSE") << "y" << "FALSE" << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("true / No") << "true" << "No" << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("N / Y") << "N" << "Y" << Qt::WindowStates(Qt::WindowMinimized);
    QTest::newRow("NO / no") << "NO" << "no" << Qt::WindowStates(Qt::WindowNoState);
    // Surrounding spaces are expected to be ignored, so " 1 " counts as true and "0" as false.
    QTest::newRow("numbers as text") << " 1 " << "0" << Qt::WindowStates(Qt::WindowMaximized);
    // An unrecognised word reads as false, the same as a value left out.
    QTest::newRow("unknown word and absent value count as false")
        << "maybe" << "" << Qt::WindowStates(Qt::WindowNoState);
    // clang-format on
}

void TestPlacement::valuesWrittenAsText()
{
    QFETCH(QString, maximized);
    QFETCH(QString, minimized);
    QFETCH(Qt::WindowStates, expected);

    // Version is written as the text "2" and apply with version 2 must still succeed, so text
    // integers are expected to be parsed.
    SettingsStore store(settingsFile());
    // Integers as text too, as in a hand-edited file.
    QList<std::pair<QString, QVariant>> values{
        {"Left", "100"}, {"Top", "80"}, {"Width", "400"}, {"Height", "300"}, {"Version", "2"}};
    // An empty string in the table means the value is not written at all.
    if (!maximized.isEmpty())
        values.append({"Maximized", maximized});
    if (!minimized.isEmpty())
        values.append({"Minimized", minimized});
    writeRecord(store, MainKey, values);

    PanedWindow window;
    QVERIFY(window.placement(2).apply(store));
    QCOMPARE(window.widget.windowState(), expected);
    QCOMPARE(normalOf(window.widget), Stored);
}

void TestPlacement::nothingToApply_data()
{
    QTest::addColumn<QString>("recordPath"); // empty: no record anywhere
    QTest::addColumn<bool>("applied");

    QTest::newRow("empty store") << "" << false;
    // A record under another window's key must not be picked up for Main.
    QTest::newRow("another window's record only") << "\\Software\\Tarnwick\\Find" << false;
    // Version 4 is at least 1, so apply reports success although the record holds no geometry,
    // state or heights to change.
    QTest::newRow("record with only a version") << MainKey << true;
}

void TestPlacement::nothingToApply()
{
    QFETCH(QString, recordPath);
    QFETCH(bool, applied);

    SettingsStore store(settingsFile());
    if (!recordPath.isEmpty())
        writeRecord(store, recordPath, {{"Version", 4}});

    PanedWindow window;
    QCOMPARE(window.placement(1).apply(store), applied);
    QCOMPARE(window.widget.geometry(), Designed);
    QCOMPARE(window.widget.windowState(), Qt::WindowStates(Qt::WindowNoState));
    QCOMPARE(window.heights["PageControlPrincipal"], 150);
    QCOMPARE(window.heights["MemoSql"], 90);
}

void TestPlacement::offScreenRecordBroughtBack()
{
    SettingsStore store(settingsFile());
    // 5000, 4000 is taken to lie off every screen; the window is expected at the primary screen's
    // available top left with its stored 300 by 200 size.
    auto values = geometryValues(QRect(5000, 4000, 300, 200));
    values.append({"Version", 1});
    writeRecord(store, MainKey, values);

    PanedWindow window;
    QVERIFY(window.placement(1).apply(store));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.widget.geometry(), QRect(available.topLeft(), QSize(300, 200)));
}

void TestPlacement::keeperAppliesOnShowAndStoresOnHide()
{
    const QString findKey = QStringLiteral("\\Software\\Tarnwick\\Find");
    SettingsStore store(settingsFile());
    auto values = geometryValues(QRect(150, 120, 300, 180));
    values.append({"Version", 1});
    writeRecord(store, findKey, values);

    {
        QDialog dialog;
        // keep ties the Find record to the dialog: show applies it, and hiding stores the geometry
        // back.
        PlacementKeeper::keep(store, dialog, QStringLiteral("Find\\"), 1);
        dialog.show();
        QCOMPARE(dialog.geometry(), QRect(150, 120, 300, 180));
        dialog.setGeometry(60, 50, 350, 210);
        // accept hides the dialog, which stores its placement before the dialog is destroyed at
        // the end of the block.
        dialog.accept();
    }
    QCOMPARE(storedInteger(store, findKey, "Left"), 60);
    QCOMPARE(storedInteger(store, findKey, "Top"), 50);
    QCOMPARE(storedInteger(store, findKey, "Width"), 350);
    QCOMPARE(storedInteger(store, findKey, "Height"), 210);

    // A second dialog kept on the same path must open where the first one was left.
    QDialog next;
    PlacementKeeper::keep(store, next, QStringLiteral("Find\\"), 1);
    next.show();
    QCOMPARE(next.geometry(), QRect(60, 50, 350, 210));
}

QTEST_MAIN(TestPlacement)
#include "tst_widgets_placement.moc"
