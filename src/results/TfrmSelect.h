#pragma once

#include "FbStatement.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <functional>

class CellEditorDelegate;
class EditableCopy;
class Prompt;
class MemTableModel;
class MemTableViewSync;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class ResultQuery;
class ResultQueryModel;
class TDm;
class TMemTable;

class TfrmSelect;

// The result window's toolbar commands that belong to the script generators and exports.
class ResultCommands
{
public:
    virtual ~ResultCommands() = default;
    virtual void insertScript(TfrmSelect& window) = 0; // BtnInsert
    virtual void updateScript(TfrmSelect& window) = 0; // BtnUpdate
    virtual void exportCsv(TfrmSelect& window) = 0;    // BtnCSV
    virtual void exportXlsx(TfrmSelect& window) = 0;   // BtnToExcel
    virtual void exportOds(TfrmSelect& window) = 0;    // BtnToOpen
};

// A result window: the rows of one query (or of a data file) under the SQL editor. It is
// never a window of its own: its page control PageControlSelect is put into a tab of the
// main window. Read-only at first, rows fetched as the grid needs them; "Allow modify"
// turns them into an editable copy whose every posted or deleted row is written at once
// inside the default transaction.
class TfrmSelect : public QObject
{
    Q_OBJECT
public:
    TfrmSelect(TDm& dm, ResultCommands& commands, QObject* parent = nullptr);
    ~TfrmSelect() override;

    // Runs Sql as a query here and shows it; a data file's name (".XML") shows the file's
    // rows, read-only. Throws when it cannot be opened, leaving time, plan and statement as
    // they were.
    void Consulta(const QString& Sql);
    void BtnAllowModifyClick();
    void cdsQueryAfterPost();
    void cdsQueryAfterCancel();

    ResultQuery* Query() const { return FQuery; }
    // The editable copy's table; null until "Allow modify".
    TMemTable* cdsQuery() const;
    EditableCopy& copy() const { return *FCopy; }
    bool isEditMode() const { return FEditMode; }
    // Closes an open cell editor the way Enter does (its text goes into the row being
    // edited, not posted). Throws std::invalid_argument, leaving it open, when its text is
    // no value of the column.
    void closeCellEditor();
    // Closes the read-only query; the copy is left as it is.
    void closeQuery();
    // Closes the query and the editable copy, giving their memory back, and shows the window
    // read-only and empty. What the copy holds unwritten is gone: callers settle it first.
    void closeResult();
    // Where the larger text editor and other dialogs go; without one they are not offered.
    void setPrompt(Prompt* prompt) { FPrompt = prompt; }

    // The selected cells as tab-separated text with a header line, on the clipboard.
    void copySelection();
    // Opens the larger text editor for a long-text cell of the copy (Ctrl+Enter).
    void editLongText(const QModelIndex& index);

    // True for the text of a ".XML" data file rather than a statement.
    static bool isDataFileText(const QString& text);

    QTabWidget* PageControlSelect = nullptr;
    QWidget* TabSheetData = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* TabSheetPlan = nullptr;
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    QToolButton* NavInsert = nullptr;
    QToolButton* NavDelete = nullptr;
    QToolButton* NavEdit = nullptr;
    QToolButton* NavPost = nullptr;
    QToolButton* NavCancel = nullptr;
    QLabel* PanelTime = nullptr;
    QLabel* PanelRows = nullptr;
    QToolButton* BtnCancelFetch = nullptr;
    QToolButton* BtnInsert = nullptr;
    QToolButton* BtnUpdate = nullptr;
    QToolButton* BtnToOpen = nullptr;
    QToolButton* BtnToExcel = nullptr;
    QToolButton* BtnCSV = nullptr;
    QToolButton* BtnAllowModify = nullptr;
    QTableView* DBGridConsulta = nullptr;
    QPlainTextEdit* MemoInstrucaoSql = nullptr;
    QPlainTextEdit* MemoPlan = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void fitColumns();
    // Widens columns to what the rows now in view need (numbers whole, texts up to a cap).
    void refitColumns();
    void showGridMenu(const QPoint& at);
    // Sets the cell of the copy to NULL or to empty text, in its open editor if there is one.
    void setCellNull(const QModelIndex& index, bool null);
    const fb::ColumnInfo* copyColumn(const QModelIndex& index) const;
    // The read-only query: fetches what the cursor still holds.
    // Fetches what the cursor still holds, in the background; then runs once all came.
    void fetchAllRows(std::function<void()> then = {});
    void showLastRows();
    void showRowCount();
    QWidget* setupToolbar(QWidget* parent);
    void setGridBackground(bool editable);
    void showQuery();
    void showCopy();
    void updateNavigator();
    void navigate(QToolButton* button);
    void moveGridRow(int row);

    TDm& FDm;
    ResultQuery* FQuery;
    ResultQueryModel* FQueryModel;
    EditableCopy* FCopy;
    MemTableModel* FCopyModel = nullptr;
    QPointer<MemTableViewSync> FCopySync;
    QPointer<QTabWidget> FPage;
    ResultCommands& FCommands;
    CellEditorDelegate* FDelegate = nullptr;
    QWidget* FGridViewport = nullptr; // not asked of the grid: it outlives the grid's own end
    Prompt* FPrompt = nullptr;
    bool FEditMode = false;
    bool FRefitQueued = false;
};
