#include "CaptionSearch.h"

namespace {

// Reads the caption where the node keeps it: no string is made per node.
bool matches(const CatalogueNode *node, QStringView text)
{
    return node->captionView().contains(text, Qt::CaseInsensitive);
}

// The first matching node from node on (node included) up to the last node.
CatalogueNode *firstFrom(const CatalogueModel &nodes, CatalogueNode *node, QStringView text)
{
    for (; node; node = nodes.nextNode(node)) {
        if (matches(node, text))
            return node;
    }
    return nullptr;
}

} // namespace

namespace CaptionSearch {

CatalogueNode *next(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text)
{
    if (text.isEmpty())
        return nullptr;
    if (!from)
        return firstFrom(nodes, nodes.firstNode(), text);
    if (CatalogueNode *after = firstFrom(nodes, nodes.nextNode(from), text))
        return after;
    // Round from the first node; from itself is the last one looked at.
    for (CatalogueNode *node = nodes.firstNode();; node = nodes.nextNode(node)) {
        if (matches(node, text))
            return node;
        if (node == from)
            return nullptr;
    }
}

CatalogueNode *previous(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text)
{
    if (text.isEmpty())
        return nullptr;
    // The model walks forward only, so this walks from the first node: the
    // last match before from is the one, else the last match from there on
    // (from itself when nothing else matches).
    CatalogueNode *found = nullptr;
    CatalogueNode *node = nodes.firstNode();
    for (; node != from; node = nodes.nextNode(node)) {
        if (matches(node, text))
            found = node;
    }
    if (found)
        return found;
    for (; node; node = nodes.nextNode(node)) {
        if (matches(node, text))
            found = node;
    }
    return found;
}

} // namespace CaptionSearch
