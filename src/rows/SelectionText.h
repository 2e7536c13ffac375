#pragma once

#include <QModelIndexList>
#include <QString>

class QAbstractItemModel;

// Selected cells as spreadsheet programs paste them: a header line of the columns' titles,
// then one line per selected row, cells separated by tabs. Rows and columns are those that
// hold a selected cell, in grid order; a cell of them that is not selected stays empty, and
// so does NULL. A text holding a tab, line break or double quote is put in double quotes
// with its quotes doubled. Lines end with CR LF.
QString selectionAsTabbedText(const QAbstractItemModel& model, const QModelIndexList& selected);
