/*
 * Builds the catalog browser's widget tree and hands its widget pointers to the controller's view.
 * The constructor creates the main tab widget and builds the Tables tab through setupTablesTab
 * before it adds three empty pages for domains, generators and stored procedures, so Tables is the
 * first tab. Every page is a bare widget that other code fills. fill copies the widget pointers,
 * all but the splitter's, into a CatalogView, so it belongs after construction, when every field
 * is set.
 */
#include "CatalogPanel.h"

#include "CatalogController.h"
#include "NamedWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

CatalogPanel::CatalogPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogPanel"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the tab widget fills the panel edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    PageControlPrincipal = named(new QTabWidget(this), "PageControlPrincipal");
    layout->addWidget(PageControlPrincipal);
    // setupTablesTab adds its own tab to PageControlPrincipal, so it needs that widget to exist
    // and must run before the other addTab calls to keep Tables first.
    setupTablesTab();
    TabSheetDomains = page("TabSheetDomains");
    TabSheetGenerators = page("TabSheetGenerators");
    TabSheetStoredProcedures = page("TabSheetStoredProcedures");
    PageControlPrincipal->addTab(TabSheetDomains, QStringLiteral("Domains"));
    PageControlPrincipal->addTab(TabSheetGenerators, QStringLiteral("Generators"));
    PageControlPrincipal->addTab(TabSheetStoredProcedures, QStringLiteral("Stored Procedures"));
}

void CatalogPanel::setupTablesTab()
{
    TabSheetTables = named(new QWidget, "TabSheetTables");
    auto* layout = new QVBoxLayout(TabSheetTables);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    comboFilter = named(new QComboBox(TabSheetTables), "comboFilter");
    comboFilter->addItems({QStringLiteral("Filter on the Tables (Inicio)"),
                           QStringLiteral("Filter on the Tables (contem)"),
                           QStringLiteral("Filter on the Field")});
    // Index -1 shows no choice at start, so no filter mode is picked until the user picks one.
    comboFilter->setCurrentIndex(-1);
    EditFilter = named(new QLineEdit(TabSheetTables), "EditFilter");
    LabelTables = named(new QLabel(TabSheetTables), "LabelTables");
    layout->addWidget(comboFilter);
    layout->addWidget(EditFilter);
    layout->addWidget(LabelTables);

    // The table list sits above the detail tabs; the vertical splitter lets the user share the
    // height between them.
    SplitterTables = named(new QSplitter(Qt::Vertical, TabSheetTables), "SplitterTables");
    ListTables = named(new QListWidget(SplitterTables), "ListTables");
    PageControlTables = named(new QTabWidget(SplitterTables), "PageControlTables");
    TabSheetStructure = page("TabSheetStructure");
    TabSheetIndexes = page("TabSheetIndexes");
    TabSheetDependencies = page("TabSheetDependencies");
    PageControlTables->addTab(TabSheetStructure, QStringLiteral("Structure"));
    PageControlTables->addTab(TabSheetIndexes, QStringLiteral("Indexes"));
    PageControlTables->addTab(TabSheetDependencies, QStringLiteral("Dependencies"));
    // The table list, splitter child 0, cannot be collapsed away; the tabs below it still can.
    SplitterTables->setCollapsible(0, false);
    // Stretch 1 gives the splitter all the height the filter rows leave over.
    layout->addWidget(SplitterTables, 1);

    PageControlPrincipal->addTab(TabSheetTables, QStringLiteral("Tables"));
}

// Only pointers are copied; the widgets stay in the panel's tree, so the view's pointers hold only
// while the panel lives.
void CatalogPanel::fill(CatalogView& view) const
{
    view.comboFilter = comboFilter;
    view.EditFilter = EditFilter;
    view.LabelTables = LabelTables;
    view.ListTables = ListTables;
    view.PageControlPrincipal = PageControlPrincipal;
    view.TabSheetTables = TabSheetTables;
    view.TabSheetDomains = TabSheetDomains;
    view.TabSheetGenerators = TabSheetGenerators;
    view.TabSheetStoredProcedures = TabSheetStoredProcedures;
    view.PageControlTables = PageControlTables;
    view.TabSheetStructure = TabSheetStructure;
    view.TabSheetIndexes = TabSheetIndexes;
    view.TabSheetDependencies = TabSheetDependencies;
}
