#pragma once

#include "FindOptions.h"
#include "TextSearch.h"

#include <QList>
#include <QObject>
#include <QStringList>

class EditorBar;
class FindResultsPanel;
class Prompt;
class QAction;
class QListWidget;
class QListWidgetItem;
class QWidget;
class QsciScintilla;
class SettingsStore;
class TDm;
class TfrmFind1;

// The main window's pieces the searches work on.
struct SearchView
{
    QWidget* window = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QListWidget* ListTables = nullptr;
    QAction* ActionNewFind = nullptr;
    QAction* ActionFindNext = nullptr;
};

// The find dialog with find / find next in the SQL editor, and the advanced searches across
// the named SQL editors and across the data of the listed tables, with their results panel,
// which it makes and the window places.
class SearchController : public QObject
{
    Q_OBJECT
public:
    SearchController(TDm& dm, SettingsStore& store, Prompt& prompt, EditorBar& barSql, SearchView view,
                     QObject* parent = nullptr);
    ~SearchController() override;

    void Find(const QString& Text, QsciScintilla& Editor, TFindOptions Options, bool Advanced);
    void FindNext();
    void FindAdvanced(const QString& Text, TFindOptions Options);
    void FindAdvancedDados(const QString& Text, TFindOptions Options);

    FindResultsPanel& panel() const { return *FPanel; }
    // Made on first use; nullptr before.
    TfrmFind1* dialog() const { return FDialog; }
    // Position keys of the editor results, one per item; empty after a data search.
    const QStringList& FPositionFind() const { return FPositions; }

public slots:
    void ActionNewFindExecute();
    void ActionFindNextExecute() { FindNext(); }
    void ListFindDblClick(QListWidgetItem* item);

private:
    void showResults();
    QList<TextSearch::EditorText> editorTexts() const;
    QStringList listedTables(QStringList* shownNames) const;

    TDm& FDm;
    SettingsStore& FStore;
    Prompt& FPrompt;
    EditorBar& FBarSql;
    SearchView FView;
    // Owned by the window once placed; made before anything can reach it.
    FindResultsPanel* FPanel = nullptr;
    TfrmFind1* FDialog = nullptr;
    QStringList FPositions;
    QList<TextSearch::EditorHit> FHits; // beside the keys: the line and length of each
};
