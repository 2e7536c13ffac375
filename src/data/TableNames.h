#pragma once

#include <QString>

// The bare table name of a table-list item: every blank, then every bold tag, removed.
QString ExtractSpaces(const QString& itemText);
