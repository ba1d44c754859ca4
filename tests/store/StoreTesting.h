#pragma once

#include "DataKey.h"
#include "ProgramFolder.h"
#include "StoreError.h"
#include "Table.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

// A table of a data file, opened as the program opens it.
inline std::unique_ptr<Table> openTable(const QString &dataFile, const QString &name)
{
    auto table = std::make_unique<Table>();
    table->setDataFile(dataFile);
    table->setTableName(name);
    table->open();
    return table;
}

inline std::unique_ptr<Table> openTable(const ProgramFolder &folder, const QString &name)
{
    return openTable(folder.file(QStringLiteral("affilates.dat")), name);
}

// The key as a start of the program finds or makes it, the credential store's
// answer waited for.
inline DataKey fetched(const QString &dataFile, int answerWithin = 5000)
{
    DataKeyFetch fetch;
    fetch.start(dataFile);
    if (!QTest::qWaitFor([&fetch] { return fetch.isFinished(); }, answerWithin))
        qFatal("the credential store did not answer");
    return fetch.take();
}

// The StoreError text that the action raised, or "<no error>".
inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const StoreError &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

// Values as the tests write them: "<null>" for null, anything else is text.
inline QString shown(const FieldValue &value)
{
    return value.value_or(QStringLiteral("<null>"));
}

inline QStringList shown(const std::vector<FieldValue> &values)
{
    QStringList out;
    for (const FieldValue &value : values)
        out << shown(value);
    return out;
}
