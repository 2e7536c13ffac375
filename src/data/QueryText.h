#pragma once

#include <QString>

// Text helpers shared by the statement runner, the result windows and the script generators.

// The table name after the first FROM of a statement, upper-cased: "select id from customer
// where ..." gives CUSTOMER, "select a from t1, t2" gives T1, (comma kept). Empty when the
// text holds no FROM.
QString PegaNomeTable(const QString& S);

// The data file a statement names: after trimming and dropping one final ";", a single
// token ending in ".xml" (any case) with no blanks and no quotes. Anything else, an UPDATE
// that stores 'report.xml' for one, is a statement for the server: empty.
QString dataFileName(const QString& statement);
inline bool isDataFileName(const QString& statement)
{
    return !dataFileName(statement).isEmpty();
}

// Elapsed time as "n:ss.zzz": minutes of the hour without a leading zero, hours dropped.
QString ElapsedTimeText(qint64 milliseconds);
