/*
 * Turns one read of the schema into a table's column names, their widths and the quoted names
 * later statements can splice in.
 */
#include "TableShape.h"

#include "StoreError.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

namespace {

// "VARCHAR(255)" -> 255; a type without a size (TEXT) is unbounded: 0.
int declaredWidth(const QString &type)
{
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
    const QRegularExpressionMatch match = size.match(type);
    // Only the first number counts, so DECIMAL(10,2) gives 10; one too large for an int gives 0,
    // like no size.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

TableShape readTableShape(const QSqlDatabase &db, const QString &table)
{
    TableShape shape;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid")))
        throw StoreError(query.lastError());
    query.addBindValue(table);
    if (!query.exec())
        throw StoreError(query.lastError());
    while (query.next()) {
        const QString column = query.value(0).toString();
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        // Name and width are added together, so one index fits both lists.
        shape.columns << column;
        shape.widths.push_back(declaredWidth(query.value(1).toString()));
    }
    const QSqlDriver *driver = db.driver();
    // SQL cannot bind identifiers, hence the quoting; NULL stays a bare keyword.
    shape.rows = {driver->escapeIdentifier(table, QSqlDriver::TableName),
                  shape.columns.contains(QLatin1String("name"))
                      ? driver->escapeIdentifier(QStringLiteral("name"), QSqlDriver::FieldName)
                      : QStringLiteral("NULL")};
    return shape;
}
