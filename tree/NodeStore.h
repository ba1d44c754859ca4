#pragma once

#include "tree/CatalogueNode.h"

#include <QByteArrayView>
#include <QStringView>

#include <memory>
#include <memory_resource>
#include <vector>

// Where one tree's nodes and their captions live. Nodes and their lists of
// children come from a pool that only grows, so that a large tree is neither
// one allocation per node to build nor one release per node to drop: the
// store releases them all at once. What a dropped node or an outgrown list
// held stays in the pool until then; the user removes entries one at a time,
// so that is little. Captions are characters in blocks that never move, so a
// node points into them without a string of its own; a caption replaced or
// removed keeps its characters until the store goes.
class NodeStore
{
public:
    NodeStore();
    NodeStore(const NodeStore &) = delete;
    NodeStore &operator=(const NodeStore &) = delete;
    ~NodeStore();

    // A new node as the last of siblings (the parent's children or the top
    // level), captioned with characters this store keeps (see keep()).
    CatalogueNode *append(NodeList &siblings, CatalogueNode *parent, QStringView keptCaption);
    // The same at a position among the siblings; the ones from there on move
    // one place on.
    CatalogueNode *insert(NodeList &siblings, int row, CatalogueNode *parent,
                          QStringView keptCaption);
    // Drops a node and its whole subtree, already taken out of its siblings;
    // returns how many nodes went.
    int drop(CatalogueNode *node);

    // A copy of text among the store's characters.
    QStringView keep(QStringView text);
    // UTF-8 decoded among the store's characters, in one step; a byte-order
    // mark at the start is kept as the character U+FEFF.
    QStringView keepUtf8(QByteArrayView utf8);
    // What the latest keepUtf8() returned (empty before one): a tree file's
    // text, which the captions read from it are parts of until replaced.
    QStringView decodedText() const { return m_decodedText; }

    NodeList &topLevel() { return m_topLevel; }
    const NodeList &topLevel() const { return m_topLevel; }
    // The nodes appended and not dropped.
    int count() const { return m_count; }

private:
    char16_t *room(qsizetype size);

    std::pmr::monotonic_buffer_resource m_pool;
    NodeList m_topLevel{&m_pool};
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    QStringView m_decodedText;
    char16_t *m_free = nullptr; // in the newest block
    qsizetype m_freeSize = 0;
    int m_count = 0;
};
