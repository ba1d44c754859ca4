/*
 * Turns the catalogue into a CSV file with one row for each entry that has both a node in the tree
 * and a row in its kind's table. The walk over the nodes sets the order of the rows, and each
 * node's caption is the key by which its values are found. write() drives it: Export loads the
 * tables, writeTo() walks the nodes into the CsvWriter, and the file takes its place at the path
 * on commit. The Summary gathered on the way tells the caller what was written, skipped or left
 * out.
 */
#include "catalogue/CatalogueExport.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NamedRows.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/CsvWriter.h"
#include "store/AffiliatesTable.h"
#include "store/ProgramsTable.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"

#include <QDir>
#include <QSaveFile>

#include <vector>

namespace CatalogueExport {

namespace {

// The affiliates' columns in the order the export asks for them.
enum AffiliateColumn { MainUrl, MembersUrl, Username, Password, Notes };
// Must keep the order of AffiliateColumn, whose enumerators are the indexes into this list:
// Password is 3 in both. Reordering one alone would put a password under another heading, past the
// check that withholds it.
const QStringList AffiliateColumns{AffiliatesTable::MainUrl, AffiliatesTable::MembersUrl,
                                   AffiliatesTable::Username, AffiliatesTable::Password,
                                   AffiliatesTable::Notes};
const QStringList ProgramColumns{ProgramsTable::Codes};

// Why the passwords that were asked for and did not open are missing.
QString whyLocked(const Table &affiliates)
{
    // The order matters: the last answer holds only once a key is neither awaited nor reported
    // missing, so that the fault lies with the row itself.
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
        // A return ends a node that is dealt with, a break sends it on to the skipped ones: an
        // affiliate with no row of its caption makes writeAffiliate() return false, and its
        // caption is listed.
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
        // A locked row counts as left out whatever was asked for, an unlocked one only when it has
        // a password that was not asked for. Of three affiliates exported without passwords, one
        // locked, one with a password and one with none, two are counted.
        if (m_passwords == Passwords::InClear && !row->locked)
            password = value(Password);
        else if (row->locked || !value(Password).isEmpty())
            ++summary.passwordsLeftOut;
        // Both kinds of row fill the same nine cells in the header's order: the second is a
        // program's affiliate and the ninth its codes, both empty here.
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
    // QSaveFile writes to a temporary file, so a file already at the path stays as it was until
    // commit() succeeds, and through any throw before it.
    QSaveFile file(path);
    // The file may hold the passwords: it is the user's alone from the
    // start, before any of them is in it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw cannotWrite(path, file.errorString());
    CsvWriter csv(file);
    Summary summary = entries.writeTo(csv);
    if (csv.failed()) {
        // Taken before cancelWriting(), which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw cannotWrite(path, reason);
    }
    if (!file.commit())
        throw cannotWrite(path, file.errorString());
    return summary;
}

} // namespace CatalogueExport
