#pragma once

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

#include <limits>
#include <optional>
#include <span>
#include <vector>

// The format of the two files that keep the catalogue tree between runs, bytes
// to nodes and back: the tree file holds one caption per line, one tab per
// level, CR LF endings, UTF-8; the record-number file one decimal number per
// node, in the same order. Where the files live and how they are replaced is
// TreeFiles.h's and FileReplacement.h's.
namespace TreeFiles {

// Whether a caption written as a tree-file line one level below the root
// reads back as the same caption at the same level: the reader takes leading
// blanks for depth and ends the text at a NUL and a line at CR or LF; UTF-8
// cannot hold a lone surrogate.
bool carries(QStringView caption);

// The kind a node comes back with at the next start, from its parent's
// caption alone: an affiliate under a parent captioned like the root, else
// a program.
NodeKind kindUnder(QStringView parentCaption);

// Whether a node of this kind and caption, added under a parent of that
// caption, comes back with its kind at the next start, and so does a
// program added under it later.
bool keepsKinds(NodeKind kind, QStringView parentCaption, QStringView caption);

// The nodes a tree file's lines make, every node below a top-level one with
// its kind from its parent's caption. error: the bad line that stopped the
// reading, whose earlier lines' nodes stay, without record numbers;
// numbersError: the first bad line of the record numbers, whose earlier
// nodes keep theirs.
struct ReadTree
{
    DetachedNodes nodes;
    std::optional<TreeError> error;
    std::optional<TreeError> numbersError;
};

// Reads a tree file's bytes into nodes apart from any model, each numbered
// from the record-number file's bytes when there are any.
ReadTree readTree(const QByteArray &treeBytes, const QByteArray *recordNumberBytes);

// Gives the model's nodes, in absolute order, the record-number file's
// numbers, and every node but the first a kind from its parent's caption;
// throws at a missing or bad line, the nodes before it numbered.
void applyRecordNumbers(CatalogueModel &nodes, const QByteArray &bytes);

// Writing. A line goes into a buffer with room for the most it can take.
QStringEncoder treeFileEncoder();
// The most bytes a caption's tree-file line takes.
qsizetype captionLineSize(int tabs, QStringView caption);
// A caption's tree-file line, put at out: one tab per level, the caption in
// UTF-8, CR LF. Returns its end.
char *putCaptionLine(char *out, int tabs, QStringView caption, QStringEncoder &utf8);
// The most bytes a record-number line takes: "-2147483648" and CR LF.
constexpr qsizetype NumberLineSize = std::numeric_limits<int>::digits10 + 2 + 2;
// A record number's line, put at out. Returns its end.
char *putNumberLine(char *out, int number);

} // namespace TreeFiles
