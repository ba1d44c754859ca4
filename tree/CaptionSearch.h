#pragma once

#include "tree/CatalogueModel.h"

#include <QStringView>

// Finding a node by what its caption shows, as the tree's find field does.
// The search runs on the nodes, not on what the view shows, so nodes under
// collapsed ones are found too. A caption matches when it contains the text,
// ignoring case; an empty text matches nothing (there is nothing to find).
namespace CaptionSearch {

// The first matching node after from in absolute order, going on from the
// first node after the last one, and reaching from itself last of all. With
// no from, the first matching node of all. Null when nothing matches.
CatalogueNode *next(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text);

// The same going back: the nearest matching node before from, going on from
// the last node before the first one, from itself last of all. With no from,
// the last matching node of all.
CatalogueNode *previous(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text);

} // namespace CaptionSearch
