#pragma once

// For a run from a console: the program's standard output and error reach
// the console it was started from, while it lives. On Windows the program is
// a GUI program, which gets no console of its own, so it attaches to its
// parent's and writes to it, unless a stream was redirected to a file or a
// pipe, which keeps going there. Elsewhere the streams are the console's
// already and nothing is done.
class ParentConsole
{
public:
    ParentConsole();
    ~ParentConsole();
    ParentConsole(const ParentConsole &) = delete;
    ParentConsole &operator=(const ParentConsole &) = delete;

private:
    [[maybe_unused]] bool m_attached = false;
};
