#pragma once

#include "CatalogController.h"
#include "MetadataExtractor.h"
#include "WindowLinks.h"

#include <QObject>
#include <QString>

class Prompt;
class QAction;
class QMenu;
class QTabWidget;
class QTableView;
class QWidget;
class QsciScintilla;
class TDm;

// The main window's pieces the object commands show their results in and listen to.
struct MetadataView
{
    QWidget* window = nullptr;
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetMetadataGeral = nullptr;
    QsciScintilla* MemoMetadataGeral = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QTabWidget* PageControlPrincipal = nullptr;
    QWidget* TabSheetStoredProcedures = nullptr;
    QAction* ActionMetadata = nullptr;
    QTableView* DBGridGenerators = nullptr;
    QTableView* DBGrid1 = nullptr; // stored procedures
    QAction* Selectfrom1 = nullptr;
    QAction* Limparosdadosdatabela1 = nullptr;
};

// Commands on one catalog object: the DDL of the database, a table or a procedure in
// the "Metadata" tab, setting a generator's value, and the table list's column-listing
// SELECT and row deletion.
class MetadataController : public QObject
{
    Q_OBJECT
public:
    MetadataController(TDm& dm, Prompt& prompt, MetadataView view, StatementRunning& statements,
                       ProfileInUse& profile, RunCommandsRefresh& runCommands, TableSelection& tables,
                       QObject* parent = nullptr);
    ~MetadataController() override;

    void ActionMetadataExecute();
    // The selected table's DDL; the visible page stays as it is.
    void showTableMetadata(const QString& tableName);
    void cdsStoreProcedureAfterScroll();
    void Alterarvalor1Click();
    void Selectfrom1Click();
    void Limparosdadosdatabela1Click();

    QMenu* pmGenerators() const { return FPmGenerators; }
    QAction* Alterarvalor1() const { return FAlterarvalor1; }

private:
    void showText(const QStringList& lines, const QString& caption);

    TDm& FDm;
    Prompt& FPrompt;
    MetadataView FView;
    StatementRunning& FStatements;
    ProfileInUse& FProfile;
    RunCommandsRefresh& FRunCommands;
    TableSelection& FTables;
    // Reads in the user's transaction, as the user sees the database.
    MetadataExtractor FExtract;
    QMenu* FPmGenerators = nullptr;
    QAction* FAlterarvalor1 = nullptr;
};
