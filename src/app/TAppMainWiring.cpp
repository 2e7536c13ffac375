// How the main window's subsystems are made and connected to each other.
#include "TAppMain.h"

#include "SessionWatch.h"

#include "CatalogController.h"
#include "CatalogGrids.h"
#include "EditorsController.h"
#include "ExecController.h"
#include "FindResultsPanel.h"
#include "MetadataController.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "ResultExports.h"
#include "ResultWindows.h"
#include "ScriptRunner.h"
#include "ScriptsController.h"
#include "SearchController.h"
#include "StatementRunner.h"
#include "TDm.h"
#include "TarnwickApplication.h"
#include "TransactionController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <memory>

// The order matters, since later controllers are built on earlier ones: the catalog on *FProfiles,
// the metadata on the catalog's grids, search on the editors' SQL bar and scripts on the exec
// results. FLinks becomes the application's failure filter only once all of them exist.
void TAppMain::wireSubsystems()
{
    wireProfiles();
    wireCatalog();
    wireMetadata();
    wireExec();
    wireResults();
    wireEditors();
    wireSearch();
    wireScripts();
    wireSession();

    // Failures that reach the application's handler are looked at first too.
    if (auto* app = qobject_cast<TarnwickApplication*>(qApp))
        app->setFailureFilter(&FLinks);
}

void TAppMain::wireProfiles()
{
    // The view struct hands the controller the window's widgets; the results area is passed as
    // PageControlConsultas.
    ConnectionView view;
    view.window = this;
    view.LabelDBName = FUi.LabelDBName;
    view.LabelDBString = FUi.LabelDBString;
    view.PopupDB = FUi.PopupDB;
    view.ActionUpdate = FUi.ActionUpdate;
    view.PageControlConsultas = FUi.Results;
    // Connecting reads the catalog; disconnecting asks about pending edits and clears it.
    FProfiles = std::make_unique<ProfilesController>(*FDm, FStore, FPrompt, *FProtector, view, FLinks, FLinks,
                                                     FLinks, FLinks, this);
    // The lambda reads the default password from the store each time it is called, not once here.
    Profiles::attachRules(FDm->cdsDatabases, [this] { return Profiles::defaultPassword(FStore); });
    connect(FUi.ActionDataBase, &QAction::triggered, FProfiles.get(),
            &ProfilesController::ActionDataBaseExecute);
}

void TAppMain::wireCatalog()
{
    CatalogView view;
    // The catalog panel fills its own widgets first; the ones that live on the window are added
    // after.
    FUi.Catalog->fill(view);
    view.InternalTables1 = FUi.InternalTables1;
    view.ActionUpdate = FUi.ActionUpdate;
    view.mDetails = FUi.mDetails;
    view.MemoSql = FUi.Editors->MemoSql;
    FCatalog =
        std::make_unique<CatalogController>(*FDm, view, FLinks, *FProfiles, FLinks, FLinks, FLinks, this);
}

void TAppMain::wireMetadata()
{
    MetadataView view;
    view.window = this;
    view.PageControlScript = FUi.Editors->PageControlScript;
    view.TabSheetMetadataGeral = FUi.Editors->TabSheetMetadata;
    view.MemoMetadataGeral = FUi.Editors->MemoMetadata;
    view.MemoSql = FUi.Editors->MemoSql;
    view.PageControlPrincipal = FUi.Catalog->PageControlPrincipal;
    view.TabSheetStoredProcedures = FUi.Catalog->TabSheetStoredProcedures;
    view.ActionMetadata = FUi.ActionMetadata;
    // These grids come from FCatalog, so wireCatalog must run first.
    view.DBGridGenerators = FCatalog->grids().DBGridGenerators;
    view.DBGrid1 = FCatalog->grids().DBGrid1;
    view.Selectfrom1 = FCatalog->Selectfrom1();
    view.Limparosdadosdatabela1 = FCatalog->Limparosdadosdatabela1();
    FMetadata = std::make_unique<MetadataController>(*FDm, FPrompt, view, FLinks, *FProfiles, FLinks,
                                                     *FCatalog, this);
}

void TAppMain::wireExec()
{
    ExecView view;
    view.window = this;
    view.MemoSql = FUi.Editors->MemoSql;
    view.MemoScript = FUi.Editors->MemoScript;
    view.PageControlScript = FUi.Editors->PageControlScript;
    view.PanelParamBy = FUi.Editors->PanelParamBy;
    // The results area fills its own part of the view.
    FUi.Results->fill(view);
    view.BtnExecute = FUi.BtnExecute;
    view.BtnCommit = FUi.BtnCommit;
    view.BtnRollback = FUi.BtnRollback;
    view.ActionExecute = FUi.ActionExecute;
    view.ActionCommit = FUi.ActionCommit;
    view.ActionRollback = FUi.ActionRollback;
    FExec = std::make_unique<ExecController>(*FDm, FPrompt, view, FLinks, FLinks, this);
    // Called once the controller exists, since it connects that controller's actions.
    FExec->connectActions();
    // The editor's own menu, with running one line of it below.
    FUi.Editors->MemoSql->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FUi.Editors->MemoSql, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The standard menu is owned here and deleted when exec returns; if it is null, an empty
        // menu is used.
        std::unique_ptr<QMenu> menu(FUi.Editors->MemoSql->createStandardContextMenu());
        if (!menu)
            menu = std::make_unique<QMenu>();
        menu->addSeparator();
        menu->addAction(FUi.ActionExecute);
        // FScripts is made later in wireScripts; it is only read when the menu opens.
        menu->addMenu(FExec->runner().ExecutaPorLinha);
        menu->addAction(FScripts->Limpaselect1);
        menu->exec(FUi.Editors->MemoSql->mapToGlobal(pos));
    });
}

void TAppMain::wireResults()
{
    // The export buttons of every result window.
    FExports = std::make_unique<ResultExports>(*FDm, FPrompt, this, this);
}

void TAppMain::wireEditors()
{
    EditorsView view;
    view.window = this;
    FUi.Editors->fill(view);
    view.LabelPosicao = FUi.LabelPosicao;
    view.ListTables = FUi.Catalog->ListTables;
    view.ActionExecute = FUi.ActionExecute;
    view.ActionDetails = FUi.ActionDetails;
    view.ActionFind = FUi.ActionFind;
    view.ActionFindNext = FUi.ActionFindNext;
    view.ActionUpdate = FUi.ActionUpdate;
    // Editor files go to the controller's default data folder.
    FEditors = std::make_unique<EditorsController>(FStore, FPrompt, view, FLinks,
                                                   EditorsController::defaultDataFolder(), this);
    // The window sees key strokes before its controls.
    qApp->installEventFilter(&FEditors->keyHandler());
}

void TAppMain::wireSearch()
{
    SearchView view;
    view.window = this;
    view.MemoSql = FUi.Editors->MemoSql;
    view.ListTables = FUi.Catalog->ListTables;
    view.ActionNewFind = FUi.ActionFind;
    view.ActionFindNext = FUi.ActionFindNext;
    // barSql comes from FEditors, so wireEditors must run first.
    FSearch = std::make_unique<SearchController>(*FDm, FStore, FPrompt, FEditors->barSql(), view, this);
    // The search panel is placed below the work area.
    FUi.placeBelowWork(&FSearch->panel());
}

void TAppMain::wireScripts()
{
    ScriptsView view;
    view.window = this;
    view.MemoSql = FUi.Editors->MemoSql;
    view.MemoScriptInsertUpdate = FUi.Editors->MemoInsertUpdate;
    view.PageControlScript = FUi.Editors->PageControlScript;
    view.TabScriptInsertUpdate = FUi.Editors->TabSheetInsertUpdate;
    view.BtnExportTo = FUi.BtnExportTo;
    view.mExport = FUi.ActionExportAll;
    // Also the Insert and Update buttons of every result window.
    FScripts = std::make_unique<ScriptsController>(*FDm, FPrompt, FExec->results(), view, FLinks, this);
}

void TAppMain::wireSession()
{
    // Parented to the window, so Qt deletes it with the window; it is not held in a unique_ptr.
    FWatch = new SessionWatch(FDm->session, this, statusBar(), this);
    // Each listed action, and each widget below, is handed to FWatch's guard.
    for (QAction* a : {FUi.ActionExecute, FUi.ActionCommit, FUi.ActionRollback, FUi.ActionUpdate,
                       FUi.ActionDataBase, FUi.ActionExportAll, FUi.ActionMetadata, FUi.InternalTables1})
        FWatch->guard(a);
    const QList<QWidget*> widgets{FUi.BtnDatabases, FUi.BtnExportTo, FUi.BtnUpdate,           FUi.BtnExecute,
                                  FUi.BtnCommit,    FUi.BtnRollback, FUi.Catalog->comboFilter};
    for (QWidget* w : widgets)
        FWatch->guard(w);
    // When the session is idle again, the run commands are refreshed.
    connect(FWatch, &SessionWatch::idleAgain, this, [this] { FExec->runCommands().refreshRunCommands(); });
}
