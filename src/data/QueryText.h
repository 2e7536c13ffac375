#pragma once

#include <QString>

// Text helpers shared by the statement runner, the result windows and the script generators.

// The table name after the first FROM of a statement, upper-cased: "select id from customer
// where ..." gives CUSTOMER, "select a from t1, t2" gives T1, (comma kept). Empty when the
// text holds no FROM.
QString PegaNomeTable(const QString& S);

// Elapsed time as "n:ss.zzz": minutes of the hour without a leading zero, hours dropped.
QString ElapsedTimeText(qint64 milliseconds);
