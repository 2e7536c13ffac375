#pragma once

#include "CatalogController.h"
#include "TDm.h"

#include <QStringList>
#include <memory>

class QWidget;

// The main window's catalog pieces, built bare, with a controller over a data module and
// hooks that record what they were asked.
class CatalogWindow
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

    TDm dm;
    QWidget* window = nullptr;
    CatalogView view;
    std::unique_ptr<CatalogController> controller;
    QStringList executed;      // statements handed to the statement runner
    QStringList metadataAsked; // tables whose DDL was asked for
    QString defaultDB = QStringLiteral("catalog");
    int reconnects = 0;

private:
    QString FPath;
};
