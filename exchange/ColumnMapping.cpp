#include "exchange/ColumnMapping.h"

#include "exchange/CatalogueCsv.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ColumnMapping {

namespace {

const QHash<QString, Field> &knownHeaders()
{
    static const QHash<QString, Field> known{
        {CatalogueCsv::Kind, Field::Kind},
        {CatalogueCsv::Affiliate, Field::Affiliate},
        {CatalogueCsv::Name, Field::Name},
        {QStringLiteral("title"), Field::Name},
        {CatalogueCsv::Url, Field::Url},
        {QStringLiteral("login_uri"), Field::Url},
        {QStringLiteral("website"), Field::Url},
        {CatalogueCsv::LoginUrl, Field::LoginUrl},
        {CatalogueCsv::Username, Field::Username},
        {QStringLiteral("login_username"), Field::Username},
        {QStringLiteral("user name"), Field::Username},
        {CatalogueCsv::Password, Field::Password},
        {QStringLiteral("login_password"), Field::Password},
        {CatalogueCsv::Notes, Field::Notes},
        {QStringLiteral("note"), Field::Notes},
        {QStringLiteral("extra"), Field::Notes},
        {CatalogueCsv::Codes, Field::Codes},
        {QStringLiteral("group"), Field::Group},
        {QStringLiteral("folder"), Field::Group},
        {QStringLiteral("grouping"), Field::Group},
    };
    return known;
}

bool isKnown(const QString &header)
{
    return knownHeaders().contains(header.trimmed().toLower());
}

// A cell of data rather than a header's name.
bool looksLikeData(const QString &cell)
{
    static const QRegularExpression data(
        QStringLiteral(R"(^\s*([a-z][a-z0-9+.-]*://\S*|www\.\S+|\S+@\S+\.\S+|[-+]?\d[\d.,]*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return data.match(cell).hasMatch();
}

} // namespace

const QList<Field> &fields()
{
    static const QList<Field> all{Field::Ignored,  Field::Kind,     Field::Affiliate,
                                  Field::Name,     Field::Url,      Field::LoginUrl,
                                  Field::Username, Field::Password, Field::Notes,
                                  Field::Codes,    Field::Group};
    return all;
}

QString fieldName(Field field)
{
    switch (field) {
    case Field::Ignored:
        return QStringLiteral("(not imported)");
    case Field::Kind:
        return QStringLiteral("Kind");
    case Field::Affiliate:
        return QStringLiteral("Affiliate");
    case Field::Name:
        return QStringLiteral("Name");
    case Field::Url:
        return QStringLiteral("Main URL");
    case Field::LoginUrl:
        return QStringLiteral("Members/login URL");
    case Field::Username:
        return QStringLiteral("Username");
    case Field::Password:
        return QStringLiteral("Password");
    case Field::Notes:
        return QStringLiteral("Notes");
    case Field::Codes:
        return QStringLiteral("Codes");
    case Field::Group:
        return QStringLiteral("Group");
    }
    return {};
}

Field fieldOf(const QString &header)
{
    return knownHeaders().value(header.trimmed().toLower(), Field::Ignored);
}

QList<Field> fieldsOf(const QStringList &header)
{
    QList<Field> mapped;
    for (const QString &cell : header)
        mapped << fieldOf(cell);
    return mapped;
}

bool hasHeader(const std::vector<CsvRecord> &records)
{
    if (records.empty())
        return false;
    const QStringList &first = records.front().cells;
    if (std::all_of(first.begin(), first.end(), isKnown))
        return true;
    for (qsizetype column = 0; column < first.size(); ++column) {
        if (looksLikeData(first[column]))
            continue;
        int data = 0;
        int below = 0;
        for (std::size_t i = 1; i < records.size() && below < 20; ++i) {
            const QStringList &cells = records[i].cells;
            if (column >= cells.size() || cells[column].isEmpty())
                continue;
            ++below;
            data += looksLikeData(cells[column]) ? 1 : 0;
        }
        if (below > 0 && data == below)
            return true;
    }
    return false;
}

} // namespace ColumnMapping
