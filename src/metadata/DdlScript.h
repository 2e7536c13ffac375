#pragma once

#include "MetaCatalog.h"

#include <QStringList>

namespace meta {

// Whole scripts from a catalog read: lines that run as they are with isql or our own
// script runner.
namespace DdlScript {

// Every user object in an order that loads into an empty database, then (when the
// catalog was read with them) the system objects inside one comment.
QStringList database(const MetaCatalog& catalog);
// The table (or view) with its columns and its own constraints; empty when unknown.
QStringList table(const MetaCatalog& catalog, const QString& name);
// The procedure with its parameters and body; empty when unknown.
QStringList procedure(const MetaCatalog& catalog, const QString& name);

} // namespace DdlScript

} // namespace meta
