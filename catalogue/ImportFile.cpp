/*
 * Turns the bytes of a file into records and a field for each column, ready for an import.
 * Encoding, delimiter and header are guessed once on construction; each can then be set by hand,
 * which maps the columns anew. The raw bytes are kept, so a new encoding or delimiter starts from
 * them and not from text decoded wrongly before.
 */
#include "catalogue/ImportFile.h"

#include "exchange/CatalogueCsv.h"
#include "exchange/ColumnMapping.h"
#include "exchange/ExchangeError.h"

#include <QDir>
#include <QFile>

ImportFile ImportFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(QStringLiteral("The file \"%1\" cannot be read: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so only this check tells a
    // cut-off file from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw ExchangeError(QStringLiteral("The file \"%1\" cannot be read: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    return ImportFile(std::move(bytes));
}

ImportFile::ImportFile(QByteArray bytes) : m_bytes(std::move(bytes))
{
    // The delimiter is looked for in decoded text, so the encoding has to be settled first.
    const TextEncoding::Encoding encoding = TextEncoding::detect(m_bytes);
    const QString text = TextEncoding::decode(m_bytes, encoding);
    parse(text, encoding, CsvReader::detectDelimiter(text));
    if (m_records.empty())
        throw ExchangeError(QStringLiteral("The file is empty: it holds no rows to import."));
    m_hasHeader = ColumnMapping::hasHeader(m_records);
    mapColumns();
}

void ImportFile::parse(QStringView text, TextEncoding::Encoding encoding, QChar delimiter)
{
    // Read into a local first: if that throws, the old records, encoding and delimiter stay
    // together unchanged.
    std::vector<CsvRecord> records = CsvReader::read(text, delimiter);
    m_records = std::move(records);
    m_encoding = encoding;
    m_delimiter = delimiter;
}

void ImportFile::setEncoding(TextEncoding::Encoding encoding)
{
    parse(TextEncoding::decode(m_bytes, encoding), encoding, m_delimiter);
    mapColumns();
}

void ImportFile::setDelimiter(QChar delimiter)
{
    parse(TextEncoding::decode(m_bytes, m_encoding), m_encoding, delimiter);
    mapColumns();
}

void ImportFile::setHasHeader(bool header)
{
    // The header row stays among the records, so only the mapping has to be redone.
    m_hasHeader = header;
    mapColumns();
}

void ImportFile::mapColumns()
{
    qsizetype columns = 0;
    for (const CsvRecord &record : m_records)
        columns = std::max(columns, record.cells.size());
    if (m_hasHeader && !m_records.empty())
        m_fields = ColumnMapping::fieldsOf(m_records.front().cells);
    else
        m_fields = ColumnMapping::fieldsOf(CatalogueCsv::Header.mid(0, columns));
    // Columns beyond the known ones are ignored: 4 header cells over rows of 6 leave two such
    // columns.
    while (m_fields.size() < columns)
        m_fields << ColumnMapping::Field::Ignored;
}

ImportRows ImportFile::rows() const
{
    ImportRows rows;
    rows.fields = m_fields;
    rows.ownExport = m_hasHeader && CatalogueCsv::isOwnHeader(m_records.front().cells);
    rows.rows.assign(m_records.begin() + (m_hasHeader ? 1 : 0), m_records.end());
    if (rows.rows.empty())
        throw ExchangeError(QStringLiteral("The file has a header row and no rows to import."));
    return rows;
}
