#include "TableDefs.h"

namespace TableDefs {

namespace {

FieldDef text(const char* name, int size)
{
    return {QLatin1String(name), FieldType::String, size, false};
}

} // namespace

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
    return {text("Name", 30), text("Value", 100)};
}

QList<FieldDef> setFind()
{
    return {{QStringLiteral("posicao"), FieldType::Integer, 0, false}};
}

} // namespace TableDefs
