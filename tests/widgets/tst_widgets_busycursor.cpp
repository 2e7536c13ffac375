#include "BusyCursor.h"

#include <QApplication>
#include <QTest>

namespace {

// The shape on top of the override stack, or -1 when no override is active.
int overrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor == nullptr ? -1 : int(cursor->shape());
}

} // namespace

class TestBusyCursor : public QObject
{
    Q_OBJECT

private slots:
    void nestedGuardsRestoreInTurn();
};

void TestBusyCursor::nestedGuardsRestoreInTurn()
{
    QCOMPARE(overrideShape(), -1);
    // Someone else's override below ours must survive our guards.
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        BusyCursor outer;
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        {
            BusyCursor inner;
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        }
        QCOMPARE(overrideShape(), int(Qt::WaitCursor)); // outer still busy
    }
    QCOMPARE(overrideShape(), int(Qt::CrossCursor));
    QApplication::restoreOverrideCursor();
    QCOMPARE(overrideShape(), -1);
}

QTEST_MAIN(TestBusyCursor)
#include "tst_widgets_busycursor.moc"
