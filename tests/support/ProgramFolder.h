#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <vector>

// A program folder in a temporary directory, for one test: a fresh data file
// made from the real schema, and the tree files written byte for byte.
class ProgramFolder
{
public:
    // With a data file unless told otherwise.
    explicit ProgramFolder(bool withDataFile = true);
    ~ProgramFolder();

    // The folder with its trailing separator, as the program takes it.
    QString path() const;
    QString file(const QString &name) const { return path() + name; }

    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;
    QStringList entries() const;
    // Every entry of the folder with its bytes.
    std::map<QString, QByteArray> snapshot() const;

    // Direct SQL on the data file, apart from the program's own connections:
    // fill rows, add a trigger, read what was written.
    void exec(const QString &sql) const;
    // Adds rows with these names to a table ("affilates" or "program").
    void addRows(const QString &table, const QStringList &names) const;
    // One column of every row, in browse order; std::nullopt for null.
    std::vector<std::optional<QString>> column(const QString &table, const QString &column) const;
    QStringList names(const QString &table) const;
    // Every column of every row (the key first, in the file's order), in
    // browse order: "1|Alpha|https://alpha|...", "<null>" for null.
    QStringList rows(const QString &table) const;
    int rowCount(const QString &table) const;
    // Lets go of the connection the direct SQL keeps open (the next use opens
    // it again): Windows lets a ReadOnlyFile hold no file that another handle
    // may write.
    void closeDataFile() const;

private:
    QSqlDatabase db() const;
    QTemporaryDir m_dir;
    QString m_connection;
};
