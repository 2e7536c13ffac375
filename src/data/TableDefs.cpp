/*
 * Builds the field lists that the data module's in-memory tables are created with, one function
 * per table. Each call returns a fresh list.
 */
#include "TableDefs.h"

namespace TableDefs {

namespace {

FieldDef text(const char* name, int size)
{
    // Gives a stored, not calculated, text field of the given width in UTF-16 units.
    return {QLatin1String(name), FieldType::String, size, false};
}

} // namespace

QList<FieldDef> profiles()
{
    // Only DataBaseName is calculated, and OnCalcFields fills it. Its width of 1000 + 100 = 1100
    // leaves room beyond the longest database path.
    return {
        {QStringLiteral("id"), FieldType::Integer, 0, false},
        {QStringLiteral("DbName"), FieldType::String, 40, false},
        {QStringLiteral("DbType"), FieldType::String, 1, false},
        {QStringLiteral("DbServer"), FieldType::String, 80, false},
        {QStringLiteral("DbProtocol"), FieldType::String, 10, false},
        // Wider than the 100 characters of older versions: deep folders need the room. The stored
        // text has no width of its own, so older files read as they are.
        {QStringLiteral("DbDatabase"), FieldType::String, ProfileDatabaseLength, false},
        {QStringLiteral("DbUserName"), FieldType::String, 20, false},
        {QStringLiteral("DbPassword"), FieldType::String, 20, false},
        {QStringLiteral("DbCharacterSet"), FieldType::String, 10, false},
        {QStringLiteral("DataBaseName"), FieldType::String, ProfileDatabaseLength + 100, true},
    };
}

QList<FieldDef> domains()
{
    return {text("DbName", 63), text("DbType", 20), text("DbSize", 10), text("DbNotNull", 3)};
}

QList<FieldDef> generators()
{
    return {text("DbName", 63), {QStringLiteral("DbValue"), FieldType::LargeInt, 0, false}};
}

QList<FieldDef> procedures()
{
    return {text("DbName", 63)};
}

QList<FieldDef> structures()
{
    return {text("DbName", 63), text("DbType", 20), text("DbSize", 10), text("DbNotNull", 3),
            text("DbPrimaryKey", 3)};
}

QList<FieldDef> paramBy()
{
    // A parameter value longer than 100 characters is cut to 100 when it is set.
    return {text("Name", 30), text("Value", 100)};
}

QList<FieldDef> setFind()
{
    return {{QStringLiteral("posicao"), FieldType::Integer, 0, false}};
}

} // namespace TableDefs
