/*
 * Builds the catalog parts of the main window without the rest of the program: a widget holding
 * the catalog panel, an SQL editor and three actions, plus a CatalogController over a data module.
 * This object is passed as all five of the controller's collaborator interfaces, and the
 * overridden hooks only record what they were asked, such as statements, tables, reconnect and
 * update counts, so tests can check the controller's requests. attach must run before readCatalog
 * or GetDetails. openWindow combines these steps and turns any std::exception into a reason in
 * FWhy.
 */
#include "CatalogWindow.h"

#include "CatalogPanel.h"
#include "FbTestEnv.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

CatalogWindow::CatalogWindow()
{
    dm.DataModuleCreate();
    window = new QWidget;
    window->resize(900, 700);
    auto* layout = new QVBoxLayout(window);
    // The catalog's own panel, as the window places it.
    auto* panel = new CatalogPanel(window);
    layout->addWidget(panel);
    CatalogView& v = view;
    panel->fill(v);
    v.MemoSql = new QsciScintilla;
    v.MemoSql->setUtf8(true);
    layout->addWidget(v.MemoSql);
    v.InternalTables1 = new QAction(QStringLiteral("&Internal Tables"), window);
    v.InternalTables1->setCheckable(true);
    v.ActionUpdate = new QAction(QStringLiteral("&Update"), window);
    v.mDetails = new QAction(QStringLiteral("&Details"), window);
    v.mDetails->setCheckable(true);
    v.mDetails->setChecked(true);
    window->addActions({v.InternalTables1, v.ActionUpdate, v.mDetails});
    v.comboFilter->setCurrentIndex(0);

    // The controller is made last, after every view widget and action is set, and gets this object
    // once for each of the five interfaces it inherits.
    controller = std::make_unique<CatalogController>(dm, view, *this, *this, *this, *this, *this);
}

bool CatalogWindow::applyUpdates()
{
    // Counts every question; the answer is whatever the test stored in updatesApplied beforehand.
    ++updatesAsked;
    return updatesApplied;
}

void CatalogWindow::reconnect()
{
    ++reconnects;
    // The old attachment is dropped before the new attach to the path kept by attach. If attach
    // never ran, that path is empty. The user transaction is then started again.
    dm.disconnect();
    dm.IBDatabase.attach(FPath, FbTestEnv::params());
    dm.IBTransaction.start();
}

CatalogWindow::~CatalogWindow()
{
    // The controller is released first because it was built over dm, view and this. Deleting the
    // window then removes the panel, the editor (which the layout made its child) and the actions
    // parented to it. The data module is disconnected last.
    controller.reset();
    delete window;
    dm.disconnect();
}

void CatalogWindow::attach(const QString& path)
{
    // Kept so that reconnect can attach to the same database again.
    FPath = path;
    dm.IBDatabase.attach(path, FbTestEnv::params());
}

void CatalogWindow::readCatalog()
{
    controller->readCatalog();
}

QStringList CatalogWindow::itemTexts() const
{
    QStringList texts;
    for (int i = 0; i < view.ListTables->count(); ++i)
        texts.append(view.ListTables->item(i)->text());
    return texts;
}

QString CatalogWindow::currentItemText() const
{
    const QListWidgetItem* item = view.ListTables->currentItem();
    // An empty string when the list has no current row.
    return item ? item->text() : QString();
}

bool CatalogWindowTest::openWindow(Read read)
{
    // makeDatabases sets FWhy itself when it fails. Read::Nothing leaves the window only attached,
    // Details runs GetDetails alone, and Catalog runs the full read.
    if (!makeDatabases())
        return false;
    try {
        FWin = std::make_unique<CatalogWindow>();
        FWin->attach(FPath);
        if (read == Read::Details)
            FWin->controller->GetDetails();
        else if (read == Read::Catalog)
            FWin->readCatalog();
        return true;
    } catch (const std::exception& e) {
        FWhy = QStringLiteral("The catalog window cannot read the database: ") + QString::fromUtf8(e.what());
        return false;
    }
}
