/*
 * Builds the main window and runs it from creation to close. The constructor sets up the widgets,
 * connects three actions and calls FormCreate. FormCreate makes FDm and the password protector,
 * creates the controllers in wireSubsystems, restores the stored window values and connects
 * according to the first argument. The first showEvent applies the stored placement. Every close
 * passes through closeEvent: if the session is busy the work is cancelled and the close is retried
 * once it is idle, then pending transactions are checked unless terminating, and FormClose saves
 * each store on its own and reports all failures together.
 */
#include "TAppMain.h"

#include "CatalogController.h"
#include "CommandLine.h"
#include "EditorsController.h"
#include "ExecController.h"
#include "FbError.h"
#include "FbSession.h"
#include "MainWindowValues.h"
#include "MetadataController.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "Prompt.h"
#include "ResultExports.h"
#include "ScriptsController.h"
#include "SearchController.h"
#include "SettingsError.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "TDm.h"
#include "TableNames.h"
#include "TarnwickApplication.h"
#include "TfrmAbout.h"
#include "TransactionController.h"
#include "WindowPlacement.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

// Returns a path without an extension: the name under a "tarnwick" folder inside the user's
// generic data location.
QString editorFileStem(const QString& name)
{
    // Editor texts live in the per-user data folder of the program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tarnwick/") + name;
}

// Gives the splitter's second pane the requested height and the first pane the rest.
void setSplitterSecondHeight(QSplitter* splitter, int height)
{
    // The total is at least height + 100, so the first pane keeps 100 pixels even before the
    // splitter is laid out; for example, a splitter 0 high with height 250 gets sizes {100, 250}.
    const int total = qMax(splitter->height(), height + 100);
    splitter->setSizes({total - height, height});
}

} // namespace

// setupUi must run first, because connectActions and FormCreate use the widgets and actions it
// makes.
TAppMain::TAppMain(SettingsStore& store, Prompt& prompt, const QString& firstArgument, QWidget* parent)
    : QMainWindow(parent), FStore(store), FPrompt(prompt)
{
    FUi.setupUi(this);
    connectActions();
    FormCreate(firstArgument);
}

TAppMain::~TAppMain()
{
    // qobject_cast yields null when the application object is not a TarnwickApplication, and then
    // no filter was set; otherwise FLinks is taken away only if it is still the current filter.
    if (auto* app = qobject_cast<TarnwickApplication*>(qApp))
        app->dropFailureFilter(&FLinks);
}

const QString& TAppMain::defaultDB() const
{
    // Valid only after wireSubsystems has made FProfiles.
    return FProfiles->defaultDB();
}

void TAppMain::connectActions()
{
    connect(FUi.ActionClose, &QAction::triggered, this, &TAppMain::ActionCloseExecute);
    connect(FUi.ActionDetails, &QAction::triggered, this, &TAppMain::ActionDetailsExecute);
    connect(FUi.ActionAbout, &QAction::triggered, this, &TAppMain::ActionAboutExecute);
}

void TAppMain::FormCreate(const QString& firstArgument)
{
    // FDm and FProtector must exist before wireSubsystems, because the controllers are built on
    // *FDm and the profiles controller on *FProtector.
    FDm = std::make_unique<TDm>();
    FDm->DataModuleCreate();
    FProtector = std::make_unique<PasswordProtector>();
    wireSubsystems();
    // The controllers start in the disconnected state before any values are restored.
    FProfiles->DisconnectDB();

    // The window covers the primary screen's available area; with no screen it keeps its designed
    // size.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->availableGeometry().size()));
    FFormSelectCount = 0;
    const int leftWidth = leftPanelWidth();
    FUi.ScrollBoxFixed->resize(leftWidth, FUi.ScrollBoxFixed->height());
    // The right pane gets at least 400 pixels; for example, a 1920 wide window with leftWidth 300
    // gives sizes {300, 1620}.
    if (auto* splitter = qobject_cast<QSplitter*>(FUi.ScrollBoxFixed->parentWidget()))
        splitter->setSizes({leftWidth, qMax(400, width() - leftWidth)});
    FFileSelect = editorFileStem(QStringLiteral("TarnwickSelect"));
    FFileScript = editorFileStem(QStringLiteral("TarnwickScript"));
    FDm->FCommitRollback = false;
    setWindowState(Qt::WindowMaximized);

    FOldCompletion.clear();
    FOrderSql.clear();
    FOrderScript.clear();
    FDefaultSQLSql = 0;
    FDefaultSQLScript = 0;
    // The default database is cleared here and replaced below by the stored one.
    FProfiles->setDefaultDB(QString());
    FUi.Editors->PanelParamBy->hide();

    const MainWindowValues values = MainWindowValues::read(FStore);
    FUi.Catalog->EditFilter->setText(values.Filter);
    FRememberedTable = values.DefaultTable;
    FRememberedTopIndex = values.DefaultTableTopIndex;
    FProfiles->setDefaultDB(values.DefaultDB);
    FUi.InternalTables1->setChecked(values.InternalTables);
    // Outside 0..2 nothing is selected now; showing the window selects the first mode.
    FUi.Catalog->comboFilter->setCurrentIndex(
        values.DefaultComboFilter >= 0 && values.DefaultComboFilter < FUi.Catalog->comboFilter->count()
            ? values.DefaultComboFilter
            : -1);

    FUi.Editors->PageControlScript->setCurrentIndex(0);
    // Gives the tables page 250 pixels; a stored placement can override this at the first show.
    setSplitterSecondHeight(FUi.Catalog->SplitterTables, 250);
    FUi.Catalog->PageControlTables->setCurrentIndex(0);
    FUi.Catalog->PageControlPrincipal->setCurrentIndex(0);
    FUi.Editors->PageControlScript->setTabVisible(
        FUi.Editors->PageControlScript->indexOf(FUi.Editors->TabSheetInsertUpdate), false);

    FUi.mDetails->setChecked(true);
    // The database list and the editor texts are loaded before the argument is interpreted, since
    // that step looks up profiles and the default database.
    FProfiles->LoadDatabases();
    FEditors->LoadScript();
    FEditors->LoadSpeedBarSql();
    FEditors->LoadSpeedBarScript();
    // The window is made before the event loop runs, so no handler above would catch a
    // failure here: it is shown in the same box, and the window starts disconnected.
    try {
        {
            // The remembered table is shown once, below, not the list's first one before it.
            FCatalog->holdStructure(true);
            // The scope guard releases the hold even when interpretArgument throws, so the catalog
            // is never left held.
            const auto release = qScopeGuard([this] { FCatalog->holdStructure(false); });
            interpretArgument(firstArgument);
        }
        // The remembered selection is restored only when the argument led to a connection.
        if (FDm->isConnected())
            FCatalog->restoreSelection(FRememberedTable, FRememberedTopIndex);
    } catch (const std::exception& e) {
        // When connectionLost returns true the failure has already been dealt with; otherwise an
        // fb::Error's own message is preferred over what().
        if (!FProfiles->connectionLost(e)) {
            const auto* error = dynamic_cast<const fb::Error*>(&e);
            FPrompt.error(error ? error->message() : QString::fromUtf8(e.what()), QString());
            // A second failure while disconnecting must not escape the constructor.
            try {
                FProfiles->DisconnectDB();
            } catch (const std::exception&) {
                // Whatever is left of the connection is closed with the data module.
            }
        }
    }
}

// Takes the largest of 280, the tab bar's width plus frame, and the width of a sample column row
// measured in the panel's font.
int TAppMain::leftPanelWidth() const
{
    // 280 pixels cut "Stored Procedures" and the structure's "Null" and "Key" in most fonts:
    // wide enough for every tab caption and for a typical column row, never narrower than 280.
    const QFontMetrics fm(FUi.ScrollBoxFixed->font());
    // Both frame edges plus 8 pixels of slack; with a frame width of 1 this gives 10.
    const int frame = 2 * FUi.ScrollBoxFixed->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    const int tabs = FUi.Catalog->PageControlPrincipal->tabBar()->sizeHint().width() + frame;
    // The sample row is a long system column name, a type, four M widths, "Null" and "Key", both
    // header margins of five sections, a scroll bar and the frame.
    int row = fm.horizontalAdvance(QStringLiteral("RDB$RELATION_NAME")) +
              fm.horizontalAdvance(QStringLiteral("VARCHAR (255)")) +
              4 * fm.horizontalAdvance(QLatin1Char('M')) + fm.horizontalAdvance(QStringLiteral("Null")) +
              fm.horizontalAdvance(QStringLiteral("Key")) +
              5 * 2 * FUi.ScrollBoxFixed->style()->pixelMetric(QStyle::PM_HeaderMargin) +
              FUi.ScrollBoxFixed->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frame;
    return qMax(280, qMax(tabs, row));
}

// The kind of argument decides the start: a data file is executed through the statement runner, a
// database file connects through a profile, and no argument connects to the stored default
// database.
void TAppMain::interpretArgument(const QString& argument)
{
    switch (classifyArgument(argument)) {
    case ArgumentKind::DataFile:
        FExec->runner().ExecSQL(argument);
        break;
    case ArgumentKind::DatabaseFile: {
        // A profile already naming this database is connected to directly.
        const QString profile = FProfiles->profileForDatabase(argument);
        if (!profile.isEmpty()) {
            FProfiles->ConnectDB(profile);
            break;
        }
        // If no profile names it, the database manager opens with the path. When it returns true,
        // the DbName of the current database row becomes the default and the list is saved;
        // otherwise the list is reloaded. Either way the default is then connected and the popup
        // rebuilt.
        if (FProfiles->OpenDatabaseManager(argument)) {
            FProfiles->setDefaultDB(FDm->cdsDatabases.asString(QStringLiteral("DbName")));
            FProfiles->SaveDatabases();
        } else {
            FProfiles->LoadDatabases();
        }
        FProfiles->ConnectDB(FProfiles->defaultDB());
        FProfiles->CreatePopupDB();
        break;
    }
    case ArgumentKind::None:
        FProfiles->ConnectDB(FProfiles->defaultDB());
        break;
    }
}

// FShownOnce limits placement and FormShow to the first show, so later shows, such as a restore
// from minimised, keep the user's layout.
void TAppMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    applyPlacement();
    FormShow();
}

void TAppMain::FormShow()
{
    // An index of -1 remains when the stored filter mode was out of range.
    if (FUi.Catalog->comboFilter->currentIndex() < 0)
        FUi.Catalog->comboFilter->setCurrentIndex(0);
    FUi.Catalog->EditFilter->setFocus();
}

// A false result keeps the window open.
bool TAppMain::FormCloseQuery()
{
    return FExec->transactions().CheckTransaction();
}

void TAppMain::closeEvent(QCloseEvent* event)
{
    // FClosing is set only after FormClose has run, so a repeated close is accepted without saving
    // a second time.
    if (FClosing) {
        event->accept();
        return;
    }
    // Work still running is stopped first; the close goes on once the session is idle, with
    // its usual question.
    if (FDm->session.isBusy()) {
        event->ignore();
        // While a cancel is already pending, further close requests just wait for it.
        if (FCloseWhenIdle)
            return;
        if (!FTerminating &&
            !FPrompt.askYesNo(QStringLiteral("The database is still working (%1). Cancel it and close?")
                                  .arg(FDm->session.work())))
            return;
        FCloseWhenIdle = true;
        FDm->session.cancel();
        // Single-shot: the lambda runs on the next busyChanged, and only closes when the session
        // reports idle and the wait was not dropped.
        connect(
            &FDm->session, &fb::Session::busyChanged, this,
            [this](bool busy) {
                if (busy || !FCloseWhenIdle)
                    return;
                FCloseWhenIdle = false;
                // Queued, so the close runs from the event loop and not inside the session's
                // signal emission.
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        return;
    }
    // At termination the transaction question is skipped.
    if (!FTerminating && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FClosing = true;
    FormClose();
    if (FTerminating)
        endConnectionForTermination();
    event->accept();
}

// Each step runs on its own; a failure is written to stderr and the next step still runs, so the
// disconnect follows even a failed rollback.
void TAppMain::endConnectionForTermination()
{
    // After the save, on the session's thread, which owns the connection: cursors, transactions
    // and the attachment end there, never on the signal's thread. Nobody confirmed the pending
    // changes at logout, so they are rolled back, as a lost link would have them.
    auto attempt = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarnwick: %s\n", e.what());
        }
    };
    attempt([this] { FDm->rollbackTransaction(); });
    attempt([this] { FDm->disconnect(); });
}

// Gathers the values that the next FormCreate restores, then saves every store and reports what
// failed.
void TAppMain::FormClose()
{
    QListWidgetItem* selected = FUi.Catalog->ListTables->currentItem();
    MainWindowValues values;
    values.Filter = FUi.Catalog->EditFilter->text();
    values.DefaultTable = selected ? ExtractSpaces(selected->text()) : QString();
    // The top index is the row of the item at (1, 1), the first visible row; if row 12 is scrolled
    // to the top it is 12, and -1 where no item is there becomes 0.
    values.DefaultTableTopIndex =
        FUi.Catalog->ListTables->count() > 0 ? FUi.Catalog->ListTables->indexAt(QPoint(1, 1)).row() : 0;
    if (values.DefaultTableTopIndex < 0)
        values.DefaultTableTopIndex = 0;
    values.DefaultDB = FProfiles->defaultDB();
    values.InternalTables = FUi.InternalTables1->isChecked();
    values.DefaultComboFilter = FUi.Catalog->comboFilter->currentIndex();
    // Each store is tried on its own: one failure must not cost the others.
    QStringList failures;
    // A SettingsError's message is kept whole. Other messages are split into lines, so that
    // removeDuplicates also merges equal lines from different failures.
    auto attempt = [&failures](const std::function<void()>& save) {
        try {
            save();
        } catch (const SettingsError& e) {
            failures << e.message();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what()).split(QLatin1Char('\n'));
        }
    };
    attempt([&] { values.write(FStore); });
    attempt([this] { FEditors->SaveScript(); });
    attempt([this] { FEditors->SaveSpeedBarSql(); });
    attempt([this] { FEditors->SaveSpeedBarScript(); });
    attempt([this] { placement().store(FStore); });
    // The store's pending write error is taken, so it is reported once here.
    const QString released = FStore.takeWriteError();
    if (!released.isEmpty())
        failures << released;
    // One cause (an unreadable settings file) fails every store the same way.
    failures.removeDuplicates();
    reportCloseFailures(failures);
}

// Outside termination, every failure goes into one box, separated by blank lines.
void TAppMain::reportCloseFailures(const QStringList& failures)
{
    if (failures.isEmpty())
        return;
    if (FTerminating) {
        // Nobody is there to answer a box at logout or shutdown.
        for (const QString& failure : failures)
            std::fprintf(stderr, "tarnwick: %s\n", qPrintable(failure));
        return;
    }
    FPrompt.error(failures.join(QStringLiteral("\n\n")));
}

// Goes through closeEvent like any close, with FTerminating set so no question is asked and
// failures go to stderr.
void TAppMain::closeForTermination()
{
    FTerminating = true;
    close();
}

void TAppMain::ActionCloseExecute()
{
    close();
}

void TAppMain::ActionDetailsExecute()
{
    // Toggles the left panel; the menu check then follows the panel's real visibility rather than
    // the action's own toggle.
    FUi.ScrollBoxFixed->setVisible(FUi.ScrollBoxFixed->isHidden());
    FUi.mDetails->setChecked(!FUi.ScrollBoxFixed->isHidden());
}

void TAppMain::ActionAboutExecute()
{
    // The dialog lives on the stack and is destroyed when the modal run returns.
    TfrmAbout about(this);
    FPrompt.runModal(about);
}

// Names four heights that are saved and restored with the window, each with a getter and a setter;
// "Main\\" prefixes their keys.
WindowPlacement TAppMain::placement()
{
    auto splitterPart = [](QSplitter* splitter, int index) {
        // value() returns 0 when the splitter has no pane at that index.
        return [splitter, index] { return splitter->sizes().value(index); };
    };
    QList<ExtraHeight> heights{
        {QStringLiteral("PageControlPrincipal"),
         [this] { return FUi.Catalog->PageControlPrincipal->height(); },
         [this](int h) {
             FUi.Catalog->PageControlPrincipal->resize(FUi.Catalog->PageControlPrincipal->width(), h);
         }},
        {QStringLiteral("PageControlTables"), splitterPart(FUi.Catalog->SplitterTables, 1),
         [this](int h) { setSplitterSecondHeight(FUi.Catalog->SplitterTables, h); }},
        {QStringLiteral("MemoSql"), splitterPart(FUi.Editors->SplitterSql, 0),
         [this](int h) {
             // Here MemoSql is the first pane: it gets h, and the second pane keeps at least 100
             // pixels.
             const int total = qMax(FUi.Editors->SplitterSql->height(), h + 100);
             FUi.Editors->SplitterSql->setSizes({h, total - h});
         }},
        {QStringLiteral("PageControlConsultas"), splitterPart(FUi.Editors->SplitterSql, 1),
         [this](int h) { setSplitterSecondHeight(FUi.Editors->SplitterSql, h); }},
    };
    return WindowPlacement(*this, QStringLiteral("Main\\"), 3, heights);
}

void TAppMain::applyPlacement()
{
    try {
        placement().apply(FStore);
    } catch (const std::exception&) {
        // An unreadable record leaves the window as designed.
    }
}
