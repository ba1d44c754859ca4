/*
 * Follows nodes through persistent model indexes and gives callers asking for the same node one
 * shared reference. NodeRefs holds weak pointers, so a reference lives only as long as its users.
 */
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
    m_pointed = true;
}

std::shared_ptr<NodeRef> NodeRefs::of(const CatalogueNode *node)
{
    // An emptied reference also answers null, so a null node would otherwise match it.
    if (!node)
        return nullptr;
    for (const std::weak_ptr<NodeRef> &given : m_given) {
        std::shared_ptr<NodeRef> ref = given.lock();
        if (ref && ref->node() == node)
            return ref;
    }
    std::shared_ptr<NodeRef> ref = toCome();
    ref->pointAt(m_nodes, node);
    return ref;
}

std::shared_ptr<NodeRef> NodeRefs::toCome()
{
    // The references of commands gone from the stack go too.
    std::erase_if(m_given, [](const std::weak_ptr<NodeRef> &ref) { return ref.expired(); });
    auto ref = std::make_shared<NodeRef>();
    m_given.push_back(ref);
    return ref;
}
