#pragma once

#include "CatalogDetails.h"
#include "CatalogQuery.h"
#include "StructureReader.h"
#include "TableListQuery.h"
#include "WindowLinks.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CatalogGrids;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class QWidget;
class QsciScintilla;
class SqlCompletion;
class StructurePanel;
class TDm;

// The main window's pieces that the catalog browser fills and listens to.
struct CatalogView
{
    QComboBox* comboFilter = nullptr;
    QLineEdit* EditFilter = nullptr;
    QLabel* LabelTables = nullptr;
    QListWidget* ListTables = nullptr;
    QTabWidget* PageControlPrincipal = nullptr;
    QWidget* TabSheetTables = nullptr;
    QWidget* TabSheetDomains = nullptr;
    QWidget* TabSheetGenerators = nullptr;
    QWidget* TabSheetStoredProcedures = nullptr;
    QTabWidget* PageControlTables = nullptr;
    QWidget* TabSheetStructure = nullptr;
    QWidget* TabSheetIndexes = nullptr;
    QWidget* TabSheetDependencies = nullptr;
    QAction* InternalTables1 = nullptr; // checkable: system tables listed too
    QAction* ActionUpdate = nullptr;
    QAction* mDetails = nullptr; // checked while the left panel shows
    QsciScintilla* MemoSql = nullptr;
};

// Update (F5) makes the connection anew.
class Reconnecting
{
public:
    virtual ~Reconnecting() = default;
    // Detaches, attaches again and starts IBTransaction; may throw.
    virtual void reconnect() = 0;
};

// A table click shows the table's DDL.
class TableMetadataShowing
{
public:
    virtual ~TableMetadataShowing() = default;
    virtual void showTableMetadata(const QString& table) = 0;
};

// The table the list has selected, for commands on it that live elsewhere.
class TableSelection
{
public:
    virtual ~TableSelection() = default;
    // As SQL names it: bare, or delimited when it must be; empty when nothing is selected.
    virtual QString selectedTableReference() const = 0;
};

// The catalog browser: domains, generators and procedures; the filtered table list with
// the selected table's structure; the SQL editor's completion lists.
class CatalogController : public QObject, public TableSelection
{
    Q_OBJECT
public:
    // Item data role of ListTables holding the table's name as the catalog has it.
    static constexpr int TableNameRole = Qt::UserRole + 1;

    CatalogController(TDm& dm, CatalogView view, StatementRunning& statements, ProfileInUse& profile,
                      PendingEdits& edits, Reconnecting& connection, TableMetadataShowing& metadata,
                      QObject* parent = nullptr);
    ~CatalogController() override;

    // What a connection reads, in this order; each does nothing while disconnected.
    void GetDetails();
    void UpdateAutoComplete();
    void UpdateTables();
    // All three at once: the table names are read once for completion and the list.
    void readCatalog();
    // The disconnect step: empty list, blank count, empty catalog tables.
    void clearCatalog();
    // After connecting at start-up: rebuild for the stored filter, select the remembered
    // table (else the first), scroll to the remembered first line, show the table.
    void restoreSelection(const QString& rememberedTable, int topIndex);

    // Table list commands.
    void ListTablesClick();
    // While held, rebuilding the table list selects its first row without reading that
    // table; start-up shows the remembered table once, at its end.
    void holdStructure(bool held) { FHoldStructure = held; }
    void ListTablesDblClick();
    void OpenSelectedTable();
    void Abrirosdadosdatabela1Click() { OpenSelectedTable(); }
    void EditFilterKeyPress(QChar key);
    void comboFilterChange();
    void ActionInternalTablesExecute();
    void ActionUpdateExecute();
    bool TbKeyIsDown(Qt::Key key) const;

    // The selected table as SQL names it: the bare name, or the delimited catalog name
    // when it needs quotes. Empty when nothing is selected.
    QString selectedTableReference() const override;
    QString selectedCatalogName() const;

    void GetStructures(const QString& TableName, TDestination Destination);

    // The SQL editor's apply event for identifiers: the columns of the completed table
    // become the templates.
    void MemoSqlCompletionApply(QObject* sender, const QString& oldText, QString& newText);
    const QString& oldCompletion() const { return FOldCompletion; }

    SqlCompletion& completion() const { return *FCompletion; }
    StructurePanel& structure() const { return *FStructure; }
    CatalogGrids& grids() const { return *FGrids; }
    QMenu* pmTabelas() const { return FPmTabelas; }
    // Context-menu commands whose handlers live elsewhere.
    QAction* Selectfrom1() const { return FSelectfrom1; }
    QAction* Limparosdadosdatabela1() const { return FLimparosdadosdatabela1; }

    qint64 statementsSent() const { return FStats.statementsSent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectView();
    void buildContextMenu();
    QString tableReference(const QListWidgetItem* item) const;
    TableFilterMode filterMode() const;
    void fillCompletion(const QStringList& names);
    void fillTables(const std::function<void(const std::function<void(const TableListEntry&)>&)>& read);

    // What the list shows was read for; start-up keeps it when the stored filter is the same.
    struct Listed
    {
        TableFilterMode mode;
        bool internalTables;
        QString filterText;
        bool operator==(const Listed&) const = default;
    };
    Listed listedNow() const;
    std::optional<Listed> FListed;
    QString catalogNameOf(const QListWidgetItem* item) const;

    TDm& FDm;
    CatalogView FView;
    StatementRunning& FStatements;
    ProfileInUse& FProfile;
    PendingEdits& FEdits;
    Reconnecting& FConnection;
    TableMetadataShowing& FMetadata;
    CatalogStats FStats;
    bool FHoldStructure = false;
    CatalogDetails FDetails;
    StructureReader FReader;
    std::unique_ptr<CatalogGrids> FGrids;
    std::unique_ptr<StructurePanel> FStructure;
    SqlCompletion* FCompletion = nullptr;
    QMenu* FPmTabelas = nullptr;
    QAction* FSelectfrom1 = nullptr;
    QAction* FLimparosdadosdatabela1 = nullptr;
    QString FOldCompletion;
    // Inserted identifier text -> catalog name, for names the editor gets delimited.
    QHash<QString, QString> FCompletionNames;
};
