#pragma once

#include "catalogue/ImportPlan.h"
#include "exchange/CsvReader.h"
#include "exchange/TextEncoding.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <vector>

// A CSV file to import, read whole: its encoding, delimiter and header row
// found by themselves, each of them changeable, and each column's field.
class ImportFile
{
public:
    // Throws ExchangeError when the file cannot be read, is empty, is not
    // text, or has a quote that is never closed.
    static ImportFile read(const QString &path);
    // The same for bytes already read.
    explicit ImportFile(QByteArray bytes);

    TextEncoding::Encoding encoding() const { return m_encoding; }
    QChar delimiter() const { return m_delimiter; }
    bool hasHeader() const { return m_hasHeader; }
    // Read again so; throws as read() does, the file as before.
    void setEncoding(TextEncoding::Encoding encoding);
    void setDelimiter(QChar delimiter);
    void setHasHeader(bool header);

    const std::vector<CsvRecord> &records() const { return m_records; }
    // Each column's field: from its header, or by its place in the own
    // export's order when there is none.
    QList<ColumnMapping::Field> &fields() { return m_fields; }
    // The rows below the header. Throws ExchangeError for a header without
    // rows.
    ImportRows rows() const;

private:
    // The records of the text, the bytes decoded so; the file as before when
    // it throws.
    void parse(QStringView text, TextEncoding::Encoding encoding, QChar delimiter);
    void mapColumns();

    QByteArray m_bytes;
    TextEncoding::Encoding m_encoding = TextEncoding::Encoding::Utf8;
    QChar m_delimiter = u',';
    bool m_hasHeader = false;
    std::vector<CsvRecord> m_records;
    QList<ColumnMapping::Field> m_fields;
};
