#pragma once

#include "RowPrefetch.h"
#include "TreeFiles.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

// The files start-up reads, read ahead on threads of their own from the
// moment the window begins to build, so that the reading goes on while its
// controls are made: the tree files, the tables' keys and names, and whether
// any password is still plain text. Only a program folder that holds the
// data file is read ahead: without it start-up reads nothing at all.
class StartupReads
{
public:
    StartupReads(const QString &programFolder, const QStringList &tableNames);
    StartupReads(const StartupReads &) = delete;
    StartupReads &operator=(const StartupReads &) = delete;
    // Waits for any reading still going on; what was not taken is dropped.
    ~StartupReads();

    // What the tree files hold: the read ahead when there was one, else read
    // now. Once only.
    TreeFiles::StartupRead takeTree();
    // The tables' rows read ahead, for Table::openInOrder(); null when
    // nothing was read ahead.
    RowPrefetch *rows() const { return m_rows.get(); }
    // False when the look ahead found no plain-text password in the data
    // file; true when it found one, failed or did not run, so that sealing
    // searches and reports as ever. Once only.
    bool mayHoldPlainPasswords();

private:
    QString m_programFolder;
    std::future<TreeFiles::StartupRead> m_tree;
    std::unique_ptr<RowPrefetch> m_rows;
    std::future<bool> m_plainPasswords;
};
