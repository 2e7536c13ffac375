#pragma once

// A Firebird 4 table with every type 4.0 added, at its extremes and specials, and NULL.
// The texts are the server's own (isc_dpb_set_bind to varchar), so they are what a grid shows.

#include <QString>
#include <QStringList>

namespace Fb4Fixture {

inline const QStringList& schema()
{
    static const QStringList statements{QStringLiteral(
        "create table NEWT (ID integer not null primary key, I128 int128, N38 numeric(38,4), D30 "
        "decimal(30,2), "
        "DF16 decfloat(16), DF34 decfloat(34), TTZ time with time zone, TSTZ timestamp with time zone, "
        "BI binary(4), VB varbinary(8))")};
    return statements;
}

inline const QStringList& columns()
{
    static const QStringList names{"ID", "I128", "N38", "D30", "DF16", "DF34", "TTZ", "TSTZ", "BI", "VB"};
    return names;
}

// Row values as the server writes them back; an empty string is NULL.
struct Row
{
    int id;
    QStringList texts; // I128 .. VB
};

inline const QList<Row>& rows()
{
    static const QList<Row> list{
        {1,
         {"170141183460469231731687303715884105727", "9999999999999999999999999999999999.9999",
          "9999999999999999999999999999.99", "9.999999999999999E+384",
          "9.999999999999999999999999999999999E+6144", "23:59:59.9999 Europe/Prague",
          "9999-12-31 23:59:59.9999 Pacific/Kiritimati", "FFFFFFFF", "00"}},
        {2,
         {"-170141183460469231731687303715884105728", "-9999999999999999999999999999999999.9999", "-0.01",
          "-1E-398", "1E-6176", "00:00:00.0000 -14:00", "0001-01-02 00:00:00.0000 +14:00", "00000000",
          "0102030405060708"}},
        {3,
         {"0", "0.0000", "0.00", "NaN", "-Infinity", "12:00:00.0000 +00:00", "2000-01-01 00:00:00.0000 UTC",
          "", ""}},
        {4, {"", "", "", "Infinity", "sNaN", "", "", "", ""}},
        {5,
         {"42", "-12.3400", "123.45", "0.1", "1.5E+300", "10:11:12.3456 America/Sao_Paulo",
          "2024-02-29 12:00:00.0000 +05:30", "DEADBEEF", "CAFE"}},
        {6, {"", "", "", "", "", "", "", "", ""}},
    };
    return list;
}

// INSERT statements that store rows(): text literals the server converts, hex for the binaries.
inline QStringList inserts()
{
    QStringList statements;
    for (const Row& row : rows()) {
        QStringList values{QString::number(row.id)};
        for (int c = 0; c < row.texts.size(); ++c) {
            const QString& t = row.texts.at(c);
            const bool binary = c >= row.texts.size() - 2;
            values << (t.isEmpty() ? QStringLiteral("null")
                       : binary    ? QStringLiteral("x'%1'").arg(t)
                                   : QStringLiteral("'%1'").arg(t));
        }
        statements << QStringLiteral("insert into NEWT values (%1)").arg(values.join(QStringLiteral(", ")));
    }
    return statements;
}

} // namespace Fb4Fixture
