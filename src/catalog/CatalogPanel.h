#pragma once

#include <QWidget>

struct CatalogView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTabWidget;

// The catalog browser's widgets: the "Tables" tab with the filter, the table list and the
// selected table's Structure, Indexes and Dependencies tabs, then the Domains, Generators and
// Stored Procedures tabs. The pages are left with an empty layout; the catalog's controller
// fills them. The window only places the panel.
class CatalogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CatalogPanel(QWidget* parent = nullptr);

    // Puts the panel's widgets into the controller's view; the actions and the SQL editor
    // it needs as well are the window's.
    void fill(CatalogView& view) const;

    QTabWidget* PageControlPrincipal = nullptr;
    QWidget* TabSheetTables = nullptr;
    QComboBox* comboFilter = nullptr;
    QLineEdit* EditFilter = nullptr;
    QLabel* LabelTables = nullptr;
    QListWidget* ListTables = nullptr;
    QSplitter* SplitterTables = nullptr;
    QTabWidget* PageControlTables = nullptr;
    QWidget* TabSheetStructure = nullptr;
    QWidget* TabSheetIndexes = nullptr;
    QWidget* TabSheetDependencies = nullptr;
    QWidget* TabSheetDomains = nullptr;
    QWidget* TabSheetGenerators = nullptr;
    QWidget* TabSheetStoredProcedures = nullptr;

private:
    void setupTablesTab();
};
