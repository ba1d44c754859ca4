#include "catalogue/CatalogueExport.h"

#include "catalogue/Catalogue.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/CsvWriter.h"
#include "store/AffiliatesTable.h"
#include "store/ProgramsTable.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>

#include <vector>

namespace CatalogueExport {

namespace {

// A table's rows read once, each found by its name as the lookup on a click
// finds it: the first in browse order that bears it exactly.
class NamedRows
{
public:
    NamedRows(const Table &table, const QStringList &columns)
    {
        // A start-up that failed before the table opened shows no entry of
        // it: its nodes are skipped.
        if (!table.isOpen())
            return;
        for (const QString &column : columns)
            m_columns.push_back(table.columnIndex(column));
        m_rows = table.everyRow();
        const int name = table.columnIndex(NameColumn);
        if (name < 0)
            return;
        m_byName.reserve(qsizetype(m_rows.size()));
        // From the last row up, so that the first of a name is the one kept.
        for (size_t i = m_rows.size(); i-- > 0;) {
            if (const ColumnValue &rowName = m_rows[i].values[size_t(name)])
                m_byName.insert(*rowName, i);
        }
    }

    const Table::OpenedRow *named(const QString &name) const
    {
        const auto found = m_byName.constFind(name);
        return found == m_byName.cend() ? nullptr : &m_rows[*found];
    }

    // The row's value of the i-th column asked for; empty where the file
    // lacks the column or holds null.
    QString value(const Table::OpenedRow &row, int i) const
    {
        const int column = m_columns[size_t(i)];
        return column < 0 ? QString() : row.values[size_t(column)].value_or(QString());
    }

private:
    std::vector<int> m_columns;
    std::vector<Table::OpenedRow> m_rows;
    QHash<QString, size_t> m_byName;
};

// The affiliates' columns in the order the export asks for them.
enum AffiliateColumn { MainUrl, MembersUrl, Username, Password, Notes };
const QStringList AffiliateColumns{AffiliatesTable::MainUrl, AffiliatesTable::MembersUrl,
                                   AffiliatesTable::Username, AffiliatesTable::Password,
                                   AffiliatesTable::Notes};
const QStringList ProgramColumns{ProgramsTable::Codes};

// The affiliate node a program is under, however deep.
QString affiliateOf(const CatalogueNode *program)
{
    for (const CatalogueNode *up = program->parent(); up; up = up->parent()) {
        if (up->kind() == NodeKind::Affiliate)
            return up->caption();
    }
    return {};
}

// Why the passwords that were asked for and did not open are missing.
QString whyLocked(const Table &affiliates)
{
    if (affiliates.codecPending())
        return QStringLiteral("the passwords' key had not come yet.");
    const QString why = affiliates.whyNoCodec();
    if (!why.isEmpty())
        return QStringLiteral("they are locked, with no key here. ") + why;
    return QStringLiteral("they are locked: they do not open with this data file's key (moved "
                          "from another entry, or damaged).");
}

QStringList guarded(QStringList cells)
{
    for (QString &cell : cells)
        cell = CatalogueCsv::guardedCell(cell);
    return cells;
}

class Export
{
public:
    Export(const Catalogue &catalogue, Passwords passwords)
        : m_catalogue(catalogue), m_passwords(passwords),
          m_affiliates(catalogue.affiliates(), AffiliateColumns),
          m_programs(catalogue.programs(), ProgramColumns)
    {
    }

    Summary writeTo(CsvWriter &csv)
    {
        Summary summary;
        csv.writeByteOrderMark();
        csv.writeRow(CatalogueCsv::Header);
        // The root is no entry, also in a run whose start-up ended before it
        // was given its kind.
        const CatalogueNode *root = m_catalogue.nodes().firstNode();
        forEachNode(m_catalogue.nodes(), [&](const CatalogueNode *node, int) {
            if (node == root)
                return;
            switch (node->kind()) {
            case NodeKind::Root:
                return;
            case NodeKind::Affiliate:
                if (writeAffiliate(csv, *node, summary))
                    return;
                break;
            case NodeKind::Program:
                if (writeProgram(csv, *node, summary))
                    return;
                break;
            case NodeKind::None:
                break;
            }
            summary.skipped << node->caption();
        });
        if (summary.passwordsLeftOut > 0)
            summary.whyPasswordsLeftOut =
                m_passwords == Passwords::LeftOut
                    ? QStringLiteral("the export was asked for without them.")
                    : whyLocked(m_catalogue.affiliates());
        return summary;
    }

private:
    bool writeAffiliate(CsvWriter &csv, const CatalogueNode &node, Summary &summary)
    {
        const Table::OpenedRow *row = m_affiliates.named(node.caption());
        if (!row)
            return false;
        const auto value = [&](AffiliateColumn column) { return m_affiliates.value(*row, column); };
        QString password;
        if (m_passwords == Passwords::InClear && !row->locked)
            password = value(Password);
        else if (row->locked || !value(Password).isEmpty())
            ++summary.passwordsLeftOut;
        csv.writeRow(
            guarded({CatalogueCsv::AffiliateKind, QString(), node.caption(), value(MainUrl),
                     value(MembersUrl), value(Username), password, value(Notes), QString()}));
        ++summary.affiliates;
        return true;
    }

    bool writeProgram(CsvWriter &csv, const CatalogueNode &node, Summary &summary)
    {
        const Table::OpenedRow *row = m_programs.named(node.caption());
        if (!row)
            return false;
        csv.writeRow(
            guarded({CatalogueCsv::ProgramKind, affiliateOf(&node), node.caption(), QString(),
                     QString(), QString(), QString(), QString(), m_programs.value(*row, 0)}));
        ++summary.programs;
        return true;
    }

    const Catalogue &m_catalogue;
    const Passwords m_passwords;
    const NamedRows m_affiliates;
    const NamedRows m_programs;
};

ExportError cannotWrite(const QString &path, const QString &reason)
{
    return ExportError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

Summary write(const Catalogue &catalogue, const QString &path, Passwords passwords)
{
    // Both tables are read before the file is touched: a table that cannot
    // be read leaves no file behind.
    Export entries(catalogue, passwords);
    QSaveFile file(path);
    // The file may hold the passwords: it is the user's alone from the
    // start, before any of them is in it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw cannotWrite(path, file.errorString());
    CsvWriter csv(file);
    Summary summary = entries.writeTo(csv);
    if (csv.failed()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw cannotWrite(path, reason);
    }
    if (!file.commit())
        throw cannotWrite(path, file.errorString());
    return summary;
}

} // namespace CatalogueExport
