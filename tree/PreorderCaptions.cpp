/*
 * Keeps two parallel arrays, captions and nodes, equal in length and order, so one index serves
 * both. Making fills them with views of the nodes' own characters, then endMaking() points those
 * views at a packed copy. Later changes find their place by a linear search for a node and edit
 * both arrays there.
 */
#include "tree/PreorderCaptions.h"

#include <algorithm>

namespace {

// The last node of the node's subtree in absolute order.
const CatalogueNode *lastOfSubtree(const CatalogueNode *node)
{
    // A leaf is its own last node.
    while (node->hasChildren())
        node = node->child(node->childCount() - 1);
    return node;
}

} // namespace

void PreorderCaptions::beginMaking(int count)
{
    drop();
    m_captions.reserve(size_t(count));
    m_nodes.reserve(size_t(count));
    m_made = true;
}

void PreorderCaptions::append(CatalogueNode *node)
{
    m_captions.push_back(node->captionView());
    m_nodes.push_back(node);
}

void PreorderCaptions::endMaking()
{
    // Sized first, so that the block never grows under views already set: "ab" and "c" take 3
    // characters, at offsets 0 and 2.
    size_t size = 0;
    for (const QStringView caption : m_captions)
        size += size_t(caption.size());
    auto block = std::make_unique_for_overwrite<char16_t[]>(std::max<size_t>(size, 1));
    char16_t *at = block.get();
    for (QStringView &caption : m_captions) {
        const qsizetype length = caption.size();
        std::copy(caption.utf16(), caption.utf16() + length, at);
        caption = QStringView(at, length);
        at += length;
    }
    m_characters.push_back(std::move(block));
}

void PreorderCaptions::drop()
{
    m_made = false;
    m_captions = {};
    m_nodes = {};
    m_characters.clear();
}

// The block's characters stay put when m_characters grows; a replaced or removed caption's stay
// until drop().
QStringView PreorderCaptions::keep(QStringView caption)
{
    auto block =
        std::make_unique_for_overwrite<char16_t[]>(size_t(std::max<qsizetype>(caption.size(), 1)));
    std::copy(caption.utf16(), caption.utf16() + caption.size(), block.get());
    m_characters.push_back(std::move(block));
    return QStringView(m_characters.back().get(), caption.size());
}

// Gives the arrays' length for a node not in them, so callers pass one that is.
qsizetype PreorderCaptions::positionOf(const CatalogueNode *node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) - m_nodes.begin();
}

void PreorderCaptions::inserted(CatalogueNode *node, std::span<CatalogueNode *const> siblings)
{
    if (!m_made)
        return;
    // Right after the node that comes before it: its parent when it is the
    // first child, else the end of its previous sibling's subtree.
    const CatalogueNode *before =
        node->row() > 0 ? lastOfSubtree(siblings[size_t(node->row()) - 1]) : node->parent();
    // With a root at 0, its child at 1 and a grandchild at 2, a second child goes in at 3.
    const qsizetype at = before ? positionOf(before) + 1 : 0;
    m_captions.insert(m_captions.begin() + at, keep(node->captionView()));
    m_nodes.insert(m_nodes.begin() + at, node);
}

void PreorderCaptions::captionChanged(const CatalogueNode *node)
{
    if (m_made)
        m_captions[size_t(positionOf(node))] = keep(node->captionView());
}

void PreorderCaptions::removing(const CatalogueNode *node)
{
    if (!m_made)
        return;
    // The subtree's nodes are the ones from the node up to its last one.
    const auto from = m_nodes.begin() + positionOf(node);
    // Needs the subtree's links still whole.
    const auto to = std::find(from, m_nodes.end(), lastOfSubtree(node)) + 1;
    // Captions go first: erasing from m_nodes would invalidate from and to.
    m_captions.erase(m_captions.begin() + (from - m_nodes.begin()),
                     m_captions.begin() + (to - m_nodes.begin()));
    m_nodes.erase(from, to);
}
