/*
 * Finds a node's depth by counting parent links upward.
 */
#include "tree/CatalogueNode.h"

int CatalogueNode::level() const
{
    int level = 0;
    for (const CatalogueNode *p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}
