#include "tree/NodeStore.h"

#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

// Characters per block for captions kept one by one.
constexpr qsizetype BlockSize = 16 * 1024;

// Room in a new list of children: an affiliate's programs fit.
constexpr size_t FirstListSize = 16;

} // namespace

NodeStore::NodeStore() = default;

// The pool goes with every node and list in it; no node is visited, so that
// dropping a tree costs nothing per node. Nodes hold nothing but memory from
// the pool and pointers into the blocks.
NodeStore::~NodeStore() = default;

CatalogueNode *NodeStore::append(NodeList &siblings, CatalogueNode *parent, QStringView keptCaption)
{
    return insert(siblings, static_cast<int>(siblings.size()), parent, keptCaption);
}

CatalogueNode *NodeStore::insert(NodeList &siblings, int row, CatalogueNode *parent,
                                 QStringView keptCaption)
{
    std::pmr::polymorphic_allocator<CatalogueNode> allocator(&m_pool);
    CatalogueNode *node = new (allocator.allocate(1)) CatalogueNode(&m_pool);
    node->m_caption = keptCaption;
    node->m_parent = parent;
    node->m_row = row;
    // A list of children is made with room for a family of the usual size
    // at its first child, so that it lies right after its parent and before
    // the children: grown one child at a time it would be made anew among
    // them, at 1, 2, 4 and 8, and a walk in line order (a save, above all)
    // would jump back and forth through memory at every parent.
    if (siblings.empty())
        siblings.reserve(FirstListSize);
    siblings.insert(siblings.begin() + row, node);
    for (size_t i = static_cast<size_t>(row) + 1; i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    ++m_count;
    return node;
}

int NodeStore::drop(CatalogueNode *node)
{
    // One by one from a list of its own, not by recursion: a tree file may
    // nest deeper than the stack would go.
    std::pmr::polymorphic_allocator<CatalogueNode> allocator(&m_pool);
    std::vector<CatalogueNode *> doomed{node};
    int dropped = 0;
    while (!doomed.empty()) {
        CatalogueNode *next = doomed.back();
        doomed.pop_back();
        doomed.insert(doomed.end(), next->m_children.begin(), next->m_children.end());
        next->~CatalogueNode();
        allocator.deallocate(next, 1);
        ++dropped;
    }
    m_count -= dropped;
    return dropped;
}

char16_t *NodeStore::room(qsizetype size)
{
    if (size > m_freeSize) {
        const qsizetype blockSize = std::max(BlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(blockSize)));
        m_free = m_blocks.back().get();
        m_freeSize = blockSize;
    }
    char16_t *at = m_free;
    m_free += size;
    m_freeSize -= size;
    return at;
}

QStringView NodeStore::keep(QStringView text)
{
    char16_t *at = room(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    return QStringView(at, text.size());
}

QStringView NodeStore::keepUtf8(QByteArrayView utf8)
{
    // In a block of its own, so that the block small captions go into stays
    // as it is. UTF-8 never takes fewer bytes than UTF-16 takes code units.
    auto block =
        std::make_unique_for_overwrite<char16_t[]>(size_t(std::max<qsizetype>(utf8.size(), 1)));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    QChar *begin = reinterpret_cast<QChar *>(block.get());
    const QChar *end = decoder.appendToBuffer(begin, utf8);
    m_decodedText = QStringView(begin, end - begin);
    m_blocks.push_back(std::move(block));
    return m_decodedText;
}
