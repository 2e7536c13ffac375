/*
 * Runs the text of the SQL editor, or one line of it, statement by statement and reports in the
 * result area. ExecSQL settles the result windows, hides the old results, splits the text and
 * feeds each piece to RunStatement. RunStatement starts the transaction when needed, stores SET
 * parameters, opens data files or SELECTs in numbered result windows, executes other statements on
 * the session, and logs commands and errors. The counters, FResultNumber and the FLinkLost and
 * FCancelled flags are shared by these steps and reset at the start of each run. The Script tab is
 * handed to the script runner instead.
 */
#include "StatementRunner.h"

#include "BusyCursor.h"
#include "DeferredErrors.h"
#include "FbError.h"
#include "FbSession.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "QueryText.h"
#include "ResultWindows.h"
#include "RunCommandState.h"
#include "ScriptRunner.h"
#include "SqlStatements.h"
#include "TDm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Three spaces put in front of each logged statement, plan and message line.
const QString kIndent = QStringLiteral("   ");

QString errorText(const std::exception& e)
{
    // Firebird errors contribute their own message; any other exception its what() text, read as
    // UTF-8.
    if (const auto* fbError = dynamic_cast<const fb::Error*>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

// Only the first line carries the indent; the others keep their own line breaks.
QString indented(const QString& text)
{
    return kIndent + text;
}

QPlainTextEdit* logPane(QWidget* page, const char* name)
{
    auto* pane = new QPlainTextEdit(page);
    pane->setObjectName(QLatin1String(name));
    QPalette p = pane->palette();
    // The pane's background takes the application palette's button colour.
    p.setColor(QPalette::Base, QApplication::palette(pane).color(QPalette::Button));
    pane->setPalette(p);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The page must already have a layout; the pane is added to it.
    page->layout()->addWidget(pane);
    return pane;
}

} // namespace

StatementRunner::StatementRunner(TDm& dm, ResultWindows& results, ExecView view, ConnectionState& connection,
                                 RunCommandsRefresh& runCommands, ScriptRunner& script, QObject* parent)
    : QObject(parent), FDm(dm), FResults(results), FView(view), FConnection(connection),
      FRunCommands(runCommands), FScript(script)
{
    // Both run once, so the view's pages and PanelParamBy must already exist, each with a layout.
    setupPanes();
    setupMenu();
}

// The unique_ptr is moved into a shared_ptr because a lambda holding a unique_ptr could not be
// copied.
StatementRunner::~StatementRunner()
{
    // Freed on the thread that uses the connection.
    if (FQueryScript)
        FDm.session.postCleanup([statement = std::shared_ptr<fb::Statement>(
                                     std::move(FQueryScript))]() mutable { statement.reset(); });
}

void StatementRunner::setupPanes()
{
    MemoRealSQL = logPane(FView.TabSheetCommands, "MemoRealSQL");
    MemoErros = logPane(FView.TabSheetError, "MemoErros");
    LabelParamBy = new QLabel(FView.PanelParamBy);
    LabelParamBy->setObjectName(QStringLiteral("LabelParamBy"));
    QFont bold = LabelParamBy->font();
    bold.setBold(true);
    LabelParamBy->setFont(bold);
    FView.PanelParamBy->layout()->addWidget(LabelParamBy);
}

void StatementRunner::setupMenu()
{
    ExecutaPorLinha = new QMenu(QStringLiteral("Executa por linha"), FView.window);
    ExecutaPorLinha->setObjectName(QStringLiteral("ExecutaPorLinha"));
    // Handler index matches the menu row: 0 runs the cursor's line, 1 to 9 run that editor line.
    void (StatementRunner::*const handlers[])() = {
        &StatementRunner::Linhaatual1Click, &StatementRunner::Linha11Click, &StatementRunner::Linha21Click,
        &StatementRunner::Linha31Click,     &StatementRunner::Linha41Click, &StatementRunner::Linha51Click,
        &StatementRunner::Linha61Click,     &StatementRunner::Linha71Click, &StatementRunner::Linha81Click,
        &StatementRunner::Linha91Click};
    for (int row = 0; row <= 9; ++row) {
        const QString caption =
            row == 0 ? QStringLiteral("Linha atual") : QStringLiteral("Linha %1").arg(row);
        QAction* action = ExecutaPorLinha->addAction(caption);
        action->setObjectName(row == 0 ? QStringLiteral("Linhaatual1") : QStringLiteral("Linha%11").arg(row));
        // Row n gets Ctrl+n, from Ctrl+0 to Ctrl+9; the digit keys are consecutive key codes.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + row)));
        const auto handler = handlers[row];
        connect(action, &QAction::triggered, this,
                [this, handler] { runDeferringErrors(this, [this, handler] { (this->*handler)(); }); });
    }
}

void StatementRunner::ActionExecuteExecute()
{
    // Without a profile that statements may run on, Execute does nothing.
    if (FConnection.runnableProfile().isEmpty())
        return;
    BusyCursor busy;
    // Page 0 is the SQL editor and page 1 the script; any other page does nothing.
    const int page = FView.PageControlScript->currentIndex();
    if (page == 0) {
        QsciScintilla* memo = FView.MemoSql;
        // Asked of the editor now: the cached selection flag can outlive a selection that
        // was typed over.
        const long from = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        const long to = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        // A start before the end means a non-empty selection, which runs alone; otherwise the
        // whole editor text runs.
        ExecSQL(to > from ? memo->selectedText() : memo->text());
    } else if (page == 1) {
        FScript.ExecuteScript();
    }
}

void StatementRunner::ExecRow(int Row)
{
    QsciScintilla* memo = FView.MemoSql;
    int line = -1;
    // Row 0 takes the cursor's line. Rows 1 to 9 take that line counting from 1, only when it
    // exists: Ctrl+3 in a two-line editor leaves line at -1 and returns.
    if (Row == 0) {
        int index = 0;
        memo->getCursorPosition(&line, &index);
    } else if (Row >= 1 && Row <= 9 && memo->lines() >= Row) {
        line = Row - 1;
    }
    if (line < 0 || line >= memo->lines())
        return;
    QString text = memo->text(line);
    // The line's own line-break characters are removed before the line is run.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // A blank line runs nothing, so the old results stay.
    if (SqlStatements::trimmed(text).isEmpty())
        return;
    ExecSQL(text);
}

void StatementRunner::HideResults()
{
    QTabWidget* pages = FView.PageControlConsultas;
    // The Commands and Error tabs come back only when something is logged to them.
    pages->setTabVisible(pages->indexOf(FView.TabSheetError), false);
    pages->setTabVisible(pages->indexOf(FView.TabSheetCommands), false);
    FResults.hideAll();
}

void StatementRunner::ExecSQL(const QString& SQLText)
{
    QToolButton* execute = FView.BtnExecute;
    // The button's own state is checked up to its parent, so a disabled window or toolbar above it
    // does not count; a data file name may run even when the button is off.
    const bool executeEnabled =
        execute->parentWidget() ? execute->isEnabledTo(execute->parentWidget()) : execute->isEnabled();
    if (!executeEnabled && !isDataFileName(SQLText))
        return;
    // The run replaces the results: what was typed into them is written first, or dropped
    // when the user says so.
    if (!FResults.settleBeforeRun())
        return;
    // The results are hidden only after the settle step agreed, so a refusal leaves them in view.
    HideResults();
    const SqlStatements::Pieces pieces = SqlStatements::splitText(SQLText);
    // Window numbers restart at 1 each run, reusing existing windows; the counters restart as
    // well.
    FResultNumber = 1;
    FCommandCount = 0;
    FErrorCount = 0;
    MemoRealSQL->clear();
    MemoErros->clear();
    FLinkLost = false;
    FCancelled = false;
    // A lost link or a cancel stops the loop; the remaining statements are not sent.
    for (const QString& statement : pieces.statements) {
        if (FLinkLost || FCancelled)
            break;
        RunStatement(statement);
    }
    // Sent as one statement, the rest would reach the server cut at the wrong places.
    if (!pieces.unclosed.isEmpty() && !FLinkLost && !FCancelled)
        logError(pieces.unclosed,
                 QStringLiteral("Statement %1 holds a string literal, quoted name or comment that is not "
                                "closed; it and everything after it were not sent.")
                     .arg(pieces.statements.size() + 1));
    // For example, three failures caption the tab "3 Error"; captions of hidden tabs are left
    // alone.
    captionTab(FView.TabSheetCommands, FCommandCount, QStringLiteral("Commands"));
    captionTab(FView.TabSheetError, FErrorCount, QStringLiteral("Error"));
    // The parameter line is refreshed after every run, since SET statements may have changed it.
    showParameters();
    FRunCommands.refreshRunCommands();
}

void StatementRunner::captionTab(QWidget* tab, int count, const QString& word)
{
    QTabWidget* pages = FView.PageControlConsultas;
    const int at = pages->indexOf(tab);
    if (!pages->isTabVisible(at))
        return;
    // A count of zero shows only the word.
    pages->setTabText(at, count > 0 ? QStringLiteral("%1 %2").arg(count).arg(word) : word);
}

void StatementRunner::showParameters()
{
    const QString line = SqlStatements::parameterLine(SqlStatements::parameters(FDm.cdsParamBy));
    LabelParamBy->setText(line);
    // The panel is hidden when there are no parameters.
    FView.PanelParamBy->setVisible(!line.isEmpty());
}

void StatementRunner::RunStatement(const QString& S)
{
    // Outside the error trap: a transaction that cannot start ends the run.
    if (!isDataFileName(S) && !FDm.IBTransaction.isActive()) {
        // Started on the session. A lost link returns quietly with FLinkLost set, which stops
        // ExecSQL's loop; any other failure leaves ExecSQL, ending the run.
        try {
            FDm.session.run(QStringLiteral("Starting the transaction"),
                            [this] { FDm.IBTransaction.start(); });
        } catch (const std::exception& e) {
            if (!linkLost(e))
                throw;
            return;
        }
    }

    QString statement = S;
    int window = 0;
    try {
        // A SET parameter is stored in cdsParamBy and never sent; it is parsed from the text
        // before substitution.
        if (const auto parameter = SqlStatements::parameterDefinition(S)) {
            SqlStatements::define(FDm.cdsParamBy, *parameter);
            return;
        }
        const QList<SqlStatements::Parameter> parameters = SqlStatements::parameters(FDm.cdsParamBy);
        // Parameters defined by earlier statements of this run apply to the statements after them.
        if (!parameters.isEmpty())
            statement = SqlStatements::substitute(statement, parameters);
        const QString upper = statement.toUpper();
        // A data file name that does not exist is skipped with nothing logged.
        if (const QString file = dataFileName(statement); !file.isEmpty()) {
            if (QFileInfo::exists(file)) {
                // Each result takes the next window number, so the first result of a run lands in
                // Query1.
                window = FResultNumber++;
                FResults.OpenResultWindow(window, file);
            }
        } else if (SqlStatements::isTransactionControl(statement)) {
            // Transaction control is logged as an error and not sent, leaving the transaction to
            // the Commit and Rollback buttons.
            logError(statement, SqlStatements::transactionControlRefusal());
        } else if (!upper.startsWith(QLatin1String("SELECT"))) {
            QElapsedTimer timer;
            timer.start();
            QString plan;
            FDm.session.run(QStringLiteral("Running a statement"), [&] {
                // One statement object is created on first use and reused for every later
                // statement and run; the destructor frees it on the session.
                if (!FQueryScript)
                    FQueryScript = std::make_unique<fb::Statement>(FDm.IBDatabase, FDm.IBTransaction);
                FQueryScript->prepare(statement);
                FQueryScript->execute();
                FQueryScript->close();
                // The plan is read after close; it is logged beside the statement.
                plan = FQueryScript->plan();
            });
            // Marks pending work for the close check and the Commit and Rollback prompts while the
            // transaction stays active.
            FDm.FCommitRollback = FDm.IBTransaction.isActive();
            const qint64 elapsed = timer.elapsed();
            logCommand(statement, plan, elapsed);
        } else {
            // Anything starting with SELECT, in any case, goes to a result window instead of being
            // executed here.
            window = FResultNumber++;
            FResults.OpenResultWindow(window, statement);
        }
    } catch (const std::exception& e) {
        // A result window opened for the failing statement would show stale or empty data, so its
        // tab is hidden again.
        if (window > 0)
            FResults.hideTab(window);
        if (fb::Session::isCancellation(e)) {
            // Firebird undoes the statement it stopped and keeps the transaction.
            FCancelled = true;
            logError(statement, QStringLiteral("Cancelled by the user. The transaction is still active: "
                                               "what ran before stays until Commit or Rollback. The "
                                               "statements after this one were not run."));
            return;
        }
        // A lost link sets FLinkLost, so the loop stops, but the failure is still logged like any
        // other.
        linkLost(e);
        logError(statement, errorText(e));
    }
}

bool StatementRunner::linkLost(const std::exception& e)
{
    if (FConnection.connectionLost(e))
        FLinkLost = true;
    return FLinkLost;
}

void StatementRunner::logCommand(const QString& statement, const QString& plan, qint64 elapsed)
{
    ++FCommandCount;
    // Each entry is a numbered header with the elapsed time, a blank line, the statement and plan
    // in lower case, and two blank lines.
    const QStringList entry{
        QStringLiteral("Commands %1  -  Elapsed Time: %2").arg(FCommandCount).arg(ElapsedTimeText(elapsed)),
        QString(),
        indented(statement.toLower()),
        indented(plan.toLower()),
        QString(),
        QString()};
    MemoRealSQL->appendPlainText(entry.join(QLatin1Char('\n')));
    showTab(FView.TabSheetCommands);
}

void StatementRunner::logError(const QString& statement, const QString& message)
{
    ++FErrorCount;
    // The statement's lines go in lower case under the numbered header.
    QStringList entry{QStringLiteral("Error %1").arg(FErrorCount), QString(), indented(statement.toLower())};
    // The server's own words, under the statement they refused.
    for (const QString& line : message.split(QLatin1Char('\n')))
        entry.append(indented(line));
    entry << QString() << QString();
    MemoErros->appendPlainText(entry.join(QLatin1Char('\n')));
    showTab(FView.TabSheetError);
}

void StatementRunner::showTab(QWidget* tab)
{
    QTabWidget* pages = FView.PageControlConsultas;
    const int at = pages->indexOf(tab);
    pages->setTabVisible(at, true);
    // Every logged entry brings its tab to the front, so after a run the last tab written to is
    // the one shown.
    pages->setCurrentIndex(at);
}
