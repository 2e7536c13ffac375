// Selected cells as the text a copy puts on the clipboard, over a plain table model.
#include "SelectionText.h"

#include <QAbstractTableModel>
#include <QTest>

namespace {

// A minimal read-only model. Horizontal headers and cells come from the lists for DisplayRole
// only. There are no child indexes, so any valid parent has zero rows and columns.
class Table : public QAbstractTableModel
{
public:
    Table(QStringList header, QList<QStringList> rows) : FHeader(std::move(header)), FRows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(FRows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(FHeader.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Any other role returns an empty QVariant, so only display text can reach the copied
        // text.
        return role == Qt::DisplayRole ? QVariant(FRows.at(index.row()).at(index.column())) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(FHeader.at(section))
                                                                        : QVariant();
    }

private:
    QStringList FHeader;
    QList<QStringList> FRows;
};

} // namespace

class TestSelectionText : public QObject
{
    Q_OBJECT

private slots:
    void tabbedText_data()
    {
        QTest::addColumn<QString>("cells"); // "row,column" apart by spaces; "x" marks another model's
        QTest::addColumn<QString>("expected");
        // The output begins with a header row for the selected columns, and every row ends in
        // CRLF. A value holding a tab is wrapped in double quotes.
        QTest::newRow("one cell with a tab") << "1,1"
                                             << "NAME\r\n\"tab\there\"\r\n";
        // An inner quote is doubled, as in "a""b". Values holding a line feed or a carriage return
        // are quoted as well, with the break kept inside the quotes.
        QTest::newRow("quote, line feed and carriage return quoted")
            << "0,2 1,2 2,2"
            << "NOTE\r\n\"a\"\"b\"\r\n\"line\nbreak\"\r\n"
               "\"cr\rhere\"\r\n";
        // Cells given out of order come out by row and then by column. Row 1 has no selected cell
        // and is left out. Row 2's null NAME becomes an empty field.
        QTest::newRow("rows apart, in grid order") << "2,1 2,0 0,1 0,0"
                                                   << "ID\tNAME\r\n1\tplain\r\n3\t\r\n";
        // The cells (0,0) and (1,1) span two rows and two columns, so the output is a 2x2 grid and
        // the cells that were not picked print as empty fields.
        QTest::newRow("cells of the rows and columns not selected stay empty")
            << "0,0 1,1"
            << "ID\tNAME\r\n1\t\r\n\t\"tab\there\"\r\n";
        QTest::newRow("another model's cells are left out") << "x0,0 1,0"
                                                            << "ID\r\n2\r\n";
        // When no index of the table remains, the result is the empty string, with not even a
        // header row.
        QTest::newRow("only another model's cells") << "x0,0"
                                                    << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void tabbedText()
    {
        QFETCH(QString, cells);
        const Table table({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NOTE")},
                          {{QStringLiteral("1"), QStringLiteral("plain"), QStringLiteral("a\"b")},
                           {QStringLiteral("2"), QStringLiteral("tab\there"), QStringLiteral("line\nbreak")},
                           {QStringLiteral("3"), QString(), QStringLiteral("cr\rhere")}});
        const Table other({QStringLiteral("OTHER")}, {{QStringLiteral("9")}});
        QModelIndexList selected;
        // Each token "r,c" becomes an index. A leading x chooses the other model, and removing the
        // x leaves the coordinates.
        for (QString cell : cells.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const Table& model = cell.startsWith(QLatin1Char('x')) ? other : table;
            cell.remove(QLatin1Char('x'));
            const QStringList at = cell.split(QLatin1Char(','));
            selected.append(model.index(at.at(0).toInt(), at.at(1).toInt()));
        }
        QTEST(selectionAsTabbedText(table, selected), "expected");
    }
};

QTEST_GUILESS_MAIN(TestSelectionText)
#include "tst_selection_text.moc"
