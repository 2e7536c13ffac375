#pragma once

#include "TfrmSelect.h"

#include <QObject>
#include <QString>
#include <vector>

class Prompt;
class QTabWidget;
class QWidget;
class ResultQuery;
class TDm;
class TMemTable;

// The numbered result windows and their tabs in PageControlConsultas (Query1, Query2 ...).
// A window is made on the first use of its number and then reused by number until this
// object goes; each tab carries its number in the "tag" property.
class ResultWindows : public QObject
{
    Q_OBJECT
public:
    // commands: the script and export buttons of every window.
    ResultWindows(TDm& dm, Prompt& prompt, QTabWidget* PageControlConsultas, ResultCommands& commands,
                  QObject* parent = nullptr);
    ~ResultWindows() override;

    // Makes window Index exist; with SQL, shows its tab captioned "Query<Index> (<table>)"
    // and runs SQL in it (Consulta's error passes through). Tab 1 becomes the active one.
    void OpenResultWindow(int Index, const QString& SQL);
    // Hides every result tab and closes every window's query and editable copy, giving their
    // memory back. Callers settle the copies' edits first (settleBeforeRun, the transaction).
    void hideAll();
    void hideTab(int Index);
    // Closes every window's open cell editor as Enter would, before a command acts on the
    // copies or the transaction. Throws, leaving that editor open, when its text is no value.
    void closeCellEditors();
    // Before a run replaces the results: closes the cell editors and posts every copy's edit in
    // progress (a refusal is thrown, leaving the row in view); rows still not written are
    // listed and the user asked whether to drop them. False: the run must not go on.
    bool settleBeforeRun();
    // "Query1 row 2: why" lines for every copy's rows the database has not taken; empty when
    // none.
    QString unwrittenRows() const;

    int FFormSelectCount() const { return FCount; }
    // 1-based; null outside 1..FFormSelectCount().
    TfrmSelect* window(int Index) const;
    QWidget* tab(int Index) const;

    // The window of the active tab of PageControlConsultas; null when a result tab is not active.
    TfrmSelect* activeWindow() const;
    ResultQuery* QueryAtual() const;
    TMemTable* cdsQueryAtual() const;
    ResultQuery* QueryFirst() const;

private:
    TDm& FDm;
    Prompt& FPrompt;
    QTabWidget* FPageControl;
    std::vector<QWidget*> FTabSheet;
    std::vector<TfrmSelect*> FFormSelect;
    int FCount = 0;
    ResultCommands& FCommands;
};
