#pragma once

class Catalogue;
class CatalogueNode;
class CatalogueView;

// How the tree was left, kept from one run to the next in the user's own
// settings, apart for each program folder: whether the root showed its
// children, which of them (the affiliates) showed theirs, and the entry
// selected. Entries are known by their captions, the selected one by its
// captions from the root down, since an affiliate and a program may bear the
// same name; what no longer bears its caption is left out.
namespace RememberedTree {

// Expands what was expanded when the catalogue's window last closed, in a
// walk over the root's children, and gives the node then selected, or null
// (nothing remembered, or that node is gone).
CatalogueNode *restore(const Catalogue &catalogue, CatalogueView &tree);
// Remembers how the tree shows the catalogue now. A read-only run, which
// could not read the whole catalogue, leaves what is remembered as it was.
void remember(const Catalogue &catalogue, const CatalogueView &tree);

} // namespace RememberedTree
