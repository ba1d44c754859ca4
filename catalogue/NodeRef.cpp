#include "catalogue/NodeRef.h"

#include "tree/CatalogueModel.h"

#include <algorithm>

CatalogueNode *NodeRef::node() const
{
    return m_index.isValid() ? CatalogueModel::nodeOf(m_index) : nullptr;
}

void NodeRef::pointAt(const CatalogueModel &nodes, const CatalogueNode *node)
{
    m_index = nodes.indexOf(node);
}

std::shared_ptr<NodeRef> NodeRefs::of(const CatalogueNode *node)
{
    if (!node)
        return nullptr;
    // The references of commands gone from the stack go too.
    std::erase_if(m_given, [](const std::weak_ptr<NodeRef> &ref) { return ref.expired(); });
    for (const std::weak_ptr<NodeRef> &given : m_given) {
        std::shared_ptr<NodeRef> ref = given.lock();
        if (ref->node() == node)
            return ref;
    }
    auto ref = std::make_shared<NodeRef>();
    ref->pointAt(m_nodes, node);
    m_given.push_back(ref);
    return ref;
}
