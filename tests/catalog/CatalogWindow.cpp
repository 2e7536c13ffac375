#include "CatalogWindow.h"

#include "FbTestEnv.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget* page(QTabWidget* tabs, const QString& caption)
{
    auto* w = new QWidget;
    new QVBoxLayout(w);
    tabs->addTab(w, caption);
    return w;
}

} // namespace

CatalogWindow::CatalogWindow()
{
    dm.DataModuleCreate();
    window = new QWidget;
    window->resize(900, 700);
    auto* layout = new QVBoxLayout(window);
    CatalogView& v = view;
    v.PageControlPrincipal = new QTabWidget(window);
    layout->addWidget(v.PageControlPrincipal);
    v.TabSheetTables = page(v.PageControlPrincipal, QStringLiteral("Tables"));
    v.TabSheetDomains = page(v.PageControlPrincipal, QStringLiteral("Domains"));
    v.TabSheetGenerators = page(v.PageControlPrincipal, QStringLiteral("Generators"));
    v.TabSheetStoredProcedures = page(v.PageControlPrincipal, QStringLiteral("Stored Procedures"));
    QLayout* tables = v.TabSheetTables->layout();
    v.comboFilter = new QComboBox;
    v.comboFilter->addItems({QStringLiteral("Filter on the Tables (Inicio)"),
                             QStringLiteral("Filter on the Tables (contem)"),
                             QStringLiteral("Filter on the Field")});
    v.EditFilter = new QLineEdit;
    v.LabelTables = new QLabel;
    v.ListTables = new QListWidget;
    v.PageControlTables = new QTabWidget;
    for (QWidget* w : {static_cast<QWidget*>(v.comboFilter), static_cast<QWidget*>(v.EditFilter),
                       static_cast<QWidget*>(v.LabelTables), static_cast<QWidget*>(v.ListTables),
                       static_cast<QWidget*>(v.PageControlTables)})
        tables->addWidget(w);
    v.TabSheetStructure = page(v.PageControlTables, QStringLiteral("Structure"));
    v.TabSheetIndexes = page(v.PageControlTables, QStringLiteral("Indexes"));
    v.TabSheetDependencies = page(v.PageControlTables, QStringLiteral("Dependencies"));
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

    controller = std::make_unique<CatalogController>(dm, view, *this, *this, *this, *this, *this);
}

bool CatalogWindow::applyUpdates()
{
    ++updatesAsked;
    return updatesApplied;
}

void CatalogWindow::reconnect()
{
    ++reconnects;
    dm.disconnect();
    dm.IBDatabase.attach(FPath, FbTestEnv::params());
    dm.IBTransaction.start();
}

CatalogWindow::~CatalogWindow()
{
    controller.reset();
    delete window;
    dm.disconnect();
}

void CatalogWindow::attach(const QString& path)
{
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
    return item ? item->text() : QString();
}
