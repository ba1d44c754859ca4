#pragma once

#include "TreeFiles.h"

#include <QString>

#include <future>

// The files start-up reads, read ahead on threads of their own from the
// moment the window begins to build, so that the reading goes on while its
// controls are made. Only a program folder that holds the data file is read
// ahead: without it start-up reads nothing at all.
class StartupReads
{
public:
    explicit StartupReads(const QString &programFolder);
    StartupReads(const StartupReads &) = delete;
    StartupReads &operator=(const StartupReads &) = delete;
    // Waits for any reading still going on; what was not taken is dropped.
    ~StartupReads();

    // What the tree files hold: the read ahead when there was one, else read
    // now. Once only.
    TreeFiles::StartupRead takeTree();

private:
    QString m_programFolder;
    std::future<TreeFiles::StartupRead> m_tree;
};
