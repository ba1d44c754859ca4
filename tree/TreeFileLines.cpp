#include "tree/TreeFileLines.h"

#include "tree/FileReplacement.h"
#include "tree/TreeFileFormat.h"

#include <algorithm>
#include <functional>

namespace TreeFiles {

namespace {

// A run's length that stops it taking in more lines: short enough that its
// room in the writer's buffer, three bytes a character, leaves most of the
// buffer for the lines after it.
constexpr qsizetype LongRun = 128 * 1024;

} // namespace

LineWriter::LineWriter(ReplacementFile &file) : m_file(file), m_utf8(treeFileEncoder()) {}

void LineWriter::appendLine(int tabs, QStringView text)
{
    char *out = m_file.room(captionLineSize(tabs, text));
    m_file.usedUpTo(putCaptionLine(out, tabs, text, m_utf8));
}

void LineWriter::appendByteOrderMark()
{
    char *out = m_file.room(3);
    m_file.usedUpTo(std::copy_n("\xEF\xBB\xBF", 3, out));
}

void LineWriter::appendLine(int number)
{
    m_file.usedUpTo(putNumberLine(m_file.room(NumberLineSize), number));
}

void TreeLines::append(int tabs, QStringView caption)
{
    if (continuesRun(tabs, caption)) {
        m_run = QStringView(m_run.begin(), caption.end());
        return;
    }
    finish();
    m_tabs = tabs;
    m_run = caption;
    m_hasRun = true;
    m_runIsRead = isRead(caption);
}

void TreeLines::finish()
{
    if (m_hasRun)
        m_file.appendLine(m_tabs, m_run);
    m_hasRun = false;
    m_runIsRead = false;
}

bool TreeLines::isRead(QStringView caption) const
{
    // Pointers into different blocks are ordered only by std::less.
    const std::less_equal<const QChar *> notAfter;
    return !m_readText.isEmpty() && notAfter(m_readText.begin(), caption.begin()) &&
           notAfter(caption.end(), m_readText.end());
}

// Asked for every line, so kept to a few comparisons within the read text: a
// caption that begins inside it, before its end, is one of its parts, since
// no other caption's characters are kept in its block.
bool TreeLines::continuesRun(int tabs, QStringView caption) const
{
    if (!m_runIsRead || m_run.size() > LongRun)
        return false;
    const QChar *end = m_run.end();
    const qsizetype gap = 2 + tabs;
    return m_readText.end() - end > gap && end + gap == caption.begin() && end[0] == u'\r' &&
           end[1] == u'\n' && std::all_of(end + 2, end + gap, [](QChar c) { return c == u'\t'; });
}

} // namespace TreeFiles
