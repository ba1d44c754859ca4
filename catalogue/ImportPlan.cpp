/*
 * Turns the rows of a CSV file into a list of entries to add or fill in, and a list of rows
 * skipped with a reason. The constructor first learns the columns' widths and whether passwords
 * can be stored, then passes the rows in file order to planRow, which checks a row, collects its
 * values and settles name clashes, with fillIn for merging. Names carries what earlier rows
 * planned to later ones, as indexes into m_entries. Those indexes hold because entries are
 * appended and never removed or reordered.
 */
#include "catalogue/ImportPlan.h"

#include "catalogue/Catalogue.h"
#include "exchange/CatalogueCsv.h"
#include "store/AffiliatesTable.h"
#include "store/ProgramsTable.h"
#include "store/Table.h"
#include "tree/TreeFileFormat.h"

#include <QSet>

#include <algorithm>

#include <optional>

using ColumnMapping::Field;

namespace {

// A row's cells by field: the first column mapped to it.
class RowCells
{
public:
    RowCells(const CsvRecord &record, const ImportRows &rows) : m_record(record), m_rows(rows) {}

    // An unmapped field and a record too short to reach the column both give an empty string, so
    // callers need only test for empty. has() tells whether a column is mapped at all.
    QString operator[](Field field) const
    {
        const qsizetype column = m_rows.fields.indexOf(field);
        if (column < 0 || column >= m_record.cells.size())
            return {};
        const QString &cell = m_record.cells[column];
        return m_rows.ownExport ? CatalogueCsv::unguardedCell(cell) : cell;
    }
    bool has(Field field) const { return m_rows.fields.contains(field); }

private:
    // Only references are held, so the record and the rows must outlive this object; planRow makes
    // one for each row.
    const CsvRecord &m_record;
    const ImportRows &m_rows;
};

QString kindWord(NodeKind kind)
{
    return kind == NodeKind::Program ? QStringLiteral("a program") : QStringLiteral("an affiliate");
}

// Why the name cannot be an entry's of this kind under that parent, as the
// add dialogs refuse it; empty when it can.
QString nameRefusal(NodeKind kind, const QString &parentCaption, const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("it has no name");
    if (!TreeFiles::carries(name))
        return QStringLiteral("its name \"%1\" cannot be kept in the tree file (a line break, a "
                              "space or tab at its start, or a NUL)")
            .arg(name);
    if (!TreeFiles::keepsKinds(kind, parentCaption, name))
        return QStringLiteral("its name \"%1\" would come back as another kind of entry").arg(name);
    return {};
}

// Notes "old" with group "Shops" become "old", a line break, then "Group: Shops". Without notes
// the group line stands alone, with no blank line before it.
QString withGroup(const QString &notes, const QString &group)
{
    if (group.isEmpty())
        return notes;
    const QString line = QStringLiteral("Group: ") + group;
    return notes.isEmpty() ? line : notes + QLatin1Char('\n') + line;
}

} // namespace

// The names each table holds, and those the plan adds, with the entry that
// adds them. A table's names are read when a row of its kind first asks: a
// file of logins never reads the programs'.
class ImportPlan::Names
{
public:
    explicit Names(const Catalogue &catalogue) : m_catalogue(catalogue) {}

    bool taken(NodeKind kind, const QString &name) const
    {
        return there(kind, name) || m_planned[slot(kind)].contains(name);
    }
    bool there(NodeKind kind, const QString &name) const
    {
        // The unset optional means the table has not been read yet, which an empty set could not
        // tell from a table without names. The cache is mutable because this const lookup fills
        // it.
        std::optional<QSet<QString>> &taken = m_taken[slot(kind)];
        if (!taken) {
            const QStringList names = kind == NodeKind::Program ? m_catalogue.programs().names()
                                                                : m_catalogue.affiliates().names();
            taken = QSet<QString>(names.begin(), names.end());
        }
        return taken->contains(name);
    }
    // The entry the plan adds under this name, or none.
    std::optional<std::size_t> planned(NodeKind kind, const QString &name) const
    {
        const auto found = m_planned[slot(kind)].constFind(name);
        return found == m_planned[slot(kind)].cend() ? std::nullopt : std::optional(*found);
    }
    void plan(NodeKind kind, const QString &name, std::size_t entry)
    {
        m_planned[slot(kind)].insert(name, entry);
    }
    // "Name (2)", "Name (3)"...: the first of them no entry of the kind has.
    QString free(NodeKind kind, const QString &name) const
    {
        // Planned names count as taken too: with "Shop" in the catalogue and "Shop (2)" planned by
        // an earlier row, the result is "Shop (3)".
        for (int n = 2;; ++n) {
            const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
            if (!taken(kind, candidate))
                return candidate;
        }
    }
    // The affiliates of the file kept under another name ("Name (2)"), by
    // the name the file gives them: the programs that name them later go
    // under the one kept, not under the catalogue's of that name.
    QHash<QString, QString> keptAs;
    // Affiliates the plan adds only because a program names them: the
    // affiliate's own row later in the file fills them in.
    QSet<std::size_t> madeForPrograms;

private:
    static int slot(NodeKind kind) { return kind == NodeKind::Program ? 1 : 0; }

    const Catalogue &m_catalogue;
    mutable std::optional<QSet<QString>> m_taken[2];
    QHash<QString, std::size_t> m_planned[2];
};

ImportPlan::ImportPlan(const ImportRows &rows, NameClash clash, const Catalogue &catalogue)
{
    const Table &affiliates = catalogue.affiliates();
    // A non-empty text here is what makes planRow leave passwords out, so both a key still to come
    // and a missing codec must leave a reason.
    if (affiliates.codecPending())
        m_passwordsLocked = QStringLiteral("The passwords' key has not come yet");
    else
        m_passwordsLocked = affiliates.whyNoCodec();
    Names names(catalogue);
    for (const QString &column : affiliates.columns())
        m_widths.insert(column, affiliates.columnWidth(column));
    const Table &programs = catalogue.programs();
    for (const QString &column : programs.columns())
        m_widths.insert(column, programs.columnWidth(column));
    for (const CsvRecord &record : rows.rows)
        planRow(record, rows, clash, names, catalogue);
    m_counts.skipped = static_cast<int>(m_skipped.size());
}

// The row's values that go into the same-named entry's empty fields: an
// earlier row's of the file, or the catalogue's entry as the file holds it.
// Whether any does.
bool ImportPlan::fillIn(ImportEntry &entry, const Names &names, const Catalogue &catalogue)
{
    // An entry planned by this file is looked for before the catalogue, since its values are not
    // stored yet. They are merged into it directly and the earlier row wins: if it gave a
    // username, a later row with a username and an address adds just the address.
    if (const std::optional<std::size_t> planned = names.planned(entry.kind, entry.name)) {
        std::vector<std::pair<QString, QString>> &values = m_entries[*planned].values;
        bool filled = false;
        for (const auto &value : entry.values) {
            const bool has = std::any_of(values.begin(), values.end(),
                                         [&](const auto &v) { return v.first == value.first; });
            if (!has) {
                values.push_back(value);
                filled = true;
            }
        }
        return filled;
    }
    const Table &table =
        entry.kind == NodeKind::Program ? catalogue.programs() : catalogue.affiliates();
    const std::optional<Table::StoredRow> row = table.storedRowNamed(entry.name);
    if (!row)
        return false;
    // Null and empty stored values both count as empty. Values whose field is already filled are
    // dropped, so what remains overwrites nothing.
    std::erase_if(entry.values, [&](const auto &value) {
        const qsizetype column = table.columns().indexOf(value.first);
        const ColumnValue &stored = row->values[static_cast<std::size_t>(column)];
        return stored && !stored->isEmpty();
    });
    if (entry.values.empty())
        return false;
    entry.fillsIn = true;
    // The entry is moved from here, so the caller must not use it after a true result.
    m_entries.push_back(std::move(entry));
    return true;
}

void ImportPlan::planRow(const CsvRecord &record, const ImportRows &rows, NameClash clash,
                         Names &names, const Catalogue &catalogue)
{
    const RowCells cells(record, rows);
    // The lambda returns void, so "return skip(...)" records the reason and ends planRow in one
    // statement.
    const auto skip = [&](const QString &reason) { m_skipped.push_back({record.line, reason}); };

    // Without a kind column each row is an affiliate. With one, the cell is compared without
    // regard to case or outer spaces, while the message quotes it unchanged.
    NodeKind kind = NodeKind::Affiliate;
    if (cells.has(Field::Kind)) {
        const QString word = cells[Field::Kind].trimmed().toLower();
        if (word == CatalogueCsv::ProgramKind)
            kind = NodeKind::Program;
        else if (word != CatalogueCsv::AffiliateKind)
            return skip(QStringLiteral("its kind \"%1\" is neither affiliate nor program")
                            .arg(cells[Field::Kind]));
    }
    QString name = cells[Field::Name];
    const QString named = kind == NodeKind::Program ? cells[Field::Affiliate] : QString();
    // If an earlier row's "Shop" was kept as "Shop (2)", a program naming "Shop" goes under "Shop
    // (2)"; a name not in keptAs stays as it is.
    const QString affiliate = names.keptAs.value(named, named);
    if (kind == NodeKind::Program && affiliate.isEmpty())
        return skip(QStringLiteral("it is a program and names no affiliate"));
    // The affiliate may have to be added for this program, so its name must pass the same checks
    // as an affiliate's own row.
    if (kind == NodeKind::Program) {
        if (const QString refused = nameRefusal(NodeKind::Affiliate, RootCaption, affiliate);
            !refused.isEmpty())
            return skip(QStringLiteral("its affiliate cannot be added: ") + refused);
    }
    const QString parent = kind == NodeKind::Program ? affiliate : RootCaption;
    if (const QString refused = nameRefusal(kind, parent, name); !refused.isEmpty())
        return skip(refused);

    ImportEntry entry{kind, name, affiliate, {}, false, record.line};
    // Empty cells never become values. fillIn relies on this: a column present in an entry's
    // values is a column already filled.
    const auto add = [&](const QString &column, const QString &value) {
        if (!value.isEmpty())
            entry.values.emplace_back(column, value);
    };
    if (kind == NodeKind::Program) {
        add(ProgramsTable::Codes, cells[Field::Codes]);
    } else {
        add(AffiliatesTable::MainUrl, cells[Field::Url]);
        add(AffiliatesTable::MembersUrl, cells[Field::LoginUrl]);
        add(AffiliatesTable::Username, cells[Field::Username]);
        const QString password = cells[Field::Password];
        // Only a row that really has a password counts as left out; the rest of the row is still
        // imported.
        if (!password.isEmpty() && !m_passwordsLocked.isEmpty())
            ++m_counts.passwordsLeftOut;
        else
            add(AffiliatesTable::Password, password);
        add(AffiliatesTable::Notes, withGroup(cells[Field::Notes], cells[Field::Group]));
    }
    // A width of 0, also what value() gives for an unknown column, means no limit. Notes are
    // measured with their group line joined on. This check comes before the affiliate is added
    // below, so a row too long adds none.
    for (const auto &[column, value] : entry.values) {
        const int width = m_widths.value(column);
        if (width > 0 && value.size() > width)
            return skip(
                QStringLiteral("its %1 is longer than %2 characters").arg(column).arg(width));
    }

    // A program's affiliate that neither the catalogue nor the file so far
    // has is added first.
    if (kind == NodeKind::Program && !names.taken(NodeKind::Affiliate, affiliate)) {
        // The size before push_back is the index the new entry gets: with four entries planned, it
        // is 4. Both Names records must therefore be made before the append.
        names.plan(NodeKind::Affiliate, affiliate, m_entries.size());
        names.madeForPrograms.insert(m_entries.size());
        m_entries.push_back({NodeKind::Affiliate, affiliate, {}, {}, false, record.line});
        ++m_counts.affiliatesAdded;
    }

    if (const std::optional<std::size_t> made = names.planned(NodeKind::Affiliate, name);
        kind == NodeKind::Affiliate && made && names.madeForPrograms.remove(*made)) {
        m_entries[*made].values = std::move(entry.values);
        m_entries[*made].line = record.line;
        return;
    }
    if (names.taken(kind, name)) {
        switch (clash) {
        case NameClash::Skip:
            return skip(
                QStringLiteral("%1 named \"%2\" is there already").arg(kindWord(kind), name));
        case NameClash::KeepBoth:
            // Only entry.name changes; name stays as the file gives it, because it is the key for
            // keptAs. A further duplicate replaces that record, so later programs go under the
            // newest copy.
            entry.name = names.free(kind, name);
            if (kind == NodeKind::Affiliate)
                names.keptAs.insert(name, entry.name);
            break;
        case NameClash::FillIn:
            if (!fillIn(entry, names, catalogue))
                return skip(QStringLiteral("%1 named \"%2\" is there already, each field this "
                                           "row gives filled in")
                                .arg(kindWord(kind), name));
            ++(kind == NodeKind::Program ? m_counts.programsFilled : m_counts.affiliatesFilled);
            // Returns before the code below, which plans a new name and counts an addition.
            return;
        }
    }
    // Plans entry.name rather than name, so that a copy kept as "Shop (2)" blocks that name for
    // later rows.
    names.plan(kind, entry.name, m_entries.size());
    ++(kind == NodeKind::Program ? m_counts.programsAdded : m_counts.affiliatesAdded);
    m_entries.push_back(std::move(entry));
}
