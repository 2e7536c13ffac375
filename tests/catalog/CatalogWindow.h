#pragma once

#include "CatalogController.h"
#include "CatalogFixture.h"
#include "TDm.h"

#include <QStringList>
#include <memory>

class QWidget;

// The main window's catalog pieces, built bare, with a controller over a data module and
// links to the other subsystems that record what they were asked.
class CatalogWindow : public StatementRunning,
                      public ProfileInUse,
                      public PendingEdits,
                      public Reconnecting,
                      public TableMetadataShowing
{
public:
    CatalogWindow();
    ~CatalogWindow();

    // Attaches the data module to the database, as a connection does before reading.
    void attach(const QString& path);
    // The reads of a connection: details, completion identifiers, table list.
    void readCatalog();

    QStringList itemTexts() const;
    QString currentItemText() const;

    void runStatements(const QString& sql) override { executed.append(sql); }
    QString profileInUse() const override { return defaultDB; }
    void closeCellEditors() override {}
    bool applyUpdates() override;
    void reconnect() override;
    void showTableMetadata(const QString& table) override { metadataAsked.append(table); }

    TDm dm;
    QWidget* window = nullptr;
    CatalogView view;
    std::unique_ptr<CatalogController> controller;
    QStringList executed;      // statements handed to the statement runner
    QStringList metadataAsked; // tables whose DDL was asked for
    QString defaultDB = QStringLiteral("catalog");
    int reconnects = 0;
    // What "Apply updates ?" answers (true: Yes or No, false: Cancel) and how often it was asked.
    bool updatesApplied = true;
    int updatesAsked = 0;

private:
    QString FPath;
};

// A new CatalogWindow attached to the schema database for each test: init() opens it (and
// fails that test with FWhy when it cannot), cleanup() drops it.
class CatalogWindowTest : public CatalogDatabaseTest
{
protected:
    // What the window reads once attached.
    enum class Read { Nothing, Details, Catalog };
    bool openWindow(Read read);

    std::unique_ptr<CatalogWindow> FWin;
};
