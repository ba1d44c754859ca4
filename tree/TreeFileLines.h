#pragma once

#include <QStringEncoder>
#include <QStringView>

// The two files' lines written out in their format (TreeFileFormat.h) into
// the files that replace them (FileReplacement.h).
namespace TreeFiles {

class ReplacementFile;

// Puts lines into a replacement file, each straight into its buffer.
class LineWriter
{
public:
    explicit LineWriter(ReplacementFile &file);

    void appendLine(int tabs, QStringView text);
    // The file's encoding mark: a tree file whose first caption opens with
    // U+FEFF begins with one more, which the reader takes for the mark.
    void appendByteOrderMark();
    void appendLine(int number);

private:
    ReplacementFile &m_file;
    QStringEncoder m_utf8;
};

// The tree file's lines, a run of them at a time where they are still as
// the file was read: each caption there lies in the file's decoded text right
// after the one before it, with the line end and its own tabs between them,
// so that from the first caption to the last the text is the run's lines as
// they are written, and is encoded in one step rather than line by line.
// Only what lies between two captions decides, whatever happened to them (a
// caption added or replaced since, a node moved, the line after a removed
// one, a file indented with blanks or with other line ends): a line that
// does not follow its run so starts a new one.
class TreeLines
{
public:
    TreeLines(LineWriter &file, QStringView readText) : m_file(file), m_readText(readText) {}

    void append(int tabs, QStringView caption);
    // Writes the last run.
    void finish();

private:
    bool isRead(QStringView caption) const;
    bool continuesRun(int tabs, QStringView caption) const;

    LineWriter &m_file;
    const QStringView m_readText;
    QStringView m_run; // from the run's first caption to the end of its last
    int m_tabs = 0;    // the run's first line's
    bool m_hasRun = false;
    bool m_runIsRead = false; // the run lies in the read text
};

} // namespace TreeFiles
