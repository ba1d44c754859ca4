#include "desktop/ParentConsole.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// A stream the parent gave the program already: a file or a pipe it was
// redirected to.
bool isGiven(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

ParentConsole::ParentConsole()
{
    const bool outputGiven = isGiven(STD_OUTPUT_HANDLE);
    const bool errorGiven = isGiven(STD_ERROR_HANDLE);
    if (outputGiven && errorGiven)
        return;
    // Started from Explorer there is no console to attach to: the streams
    // then go nowhere, as a GUI program's do.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    m_attached = true;
    if (!outputGiven)
        std::freopen("CONOUT$", "w", stdout);
    if (!errorGiven)
        std::freopen("CONOUT$", "w", stderr);
}

ParentConsole::~ParentConsole()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_attached)
        FreeConsole();
}

#else

ParentConsole::ParentConsole() = default;

ParentConsole::~ParentConsole()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

#endif
