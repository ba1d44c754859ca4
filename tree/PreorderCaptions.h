#pragma once

#include "tree/CatalogueNode.h"

#include <QStringView>

#include <memory>
#include <span>
#include <vector>

// Every node's caption in absolute order (pre-order, the tree files' line
// order) in one contiguous array, beside the nodes in the same order: a walk
// over all the captions reads two arrays from end to end instead of following
// the tree's links from node to node through memory. The captions' characters
// are copied too, back to back in the same order, out of the tree file's
// text where the nodes keep them among tabs and line ends: a caption as long
// as the text looked for is read where the one before it ended. The model makes it when it is first
// asked for (a run that never searches pays nothing for it) and keeps it in step with every change
// from then on; a tree replaced whole drops it.
class PreorderCaptions
{
public:
    bool isMade() const { return m_made; }
    // Made anew: count nodes, then each in absolute order, then done.
    void beginMaking(int count);
    void append(CatalogueNode *node);
    void endMaking();
    void drop();

    std::span<const QStringView> captions() const { return m_captions; }
    std::span<CatalogueNode *const> nodes() const { return m_nodes; }
    // The node's place in both arrays.
    qsizetype positionOf(const CatalogueNode *node) const;

    // Each change once it is made: a node put among siblings (the top-level
    // nodes, or its parent's children), with no children yet; and a caption
    // replaced. Nothing to do while the arrays are not made.
    void inserted(CatalogueNode *node, std::span<CatalogueNode *const> siblings);
    void captionChanged(const CatalogueNode *node);
    // Before the node and its whole subtree leave the tree.
    void removing(const CatalogueNode *node);

private:
    // A copy of the caption among the characters kept here.
    QStringView keep(QStringView caption);

    bool m_made = false;
    std::vector<QStringView> m_captions;
    std::vector<CatalogueNode *> m_nodes;
    // The made captions in one block, then one for each caption since.
    std::vector<std::unique_ptr<char16_t[]>> m_characters;
};
