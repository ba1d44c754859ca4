#include "window/RememberedTree.h"

#include "catalogue/Catalogue.h"
#include "desktop/UserSettings.h"
#include "tree/CatalogueModel.h"
#include "window/CatalogueView.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <span>

namespace {

const QString RootExpandedKey = QStringLiteral("rootExpanded");
const QString ExpandedKey = QStringLiteral("expanded");
const QString SelectedKey = QStringLiteral("selected");

// The part of the user's settings for this catalogue's tree: a group for
// each program folder, so that two catalogues with the same captions keep
// their own. It is named after a hash of the folder's canonical path, which
// a settings key could not hold: its separators would make groups of it.
class TreeSettings : public UserSettings
{
public:
    explicit TreeSettings(const Catalogue &catalogue)
    {
        const QString folder = QFileInfo(catalogue.programFolder()).canonicalFilePath();
        beginGroup(
            QStringLiteral("Trees/") +
            QString::fromLatin1(
                QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
};

// The first of these nodes with this caption, or null.
CatalogueNode *calledAmong(std::span<CatalogueNode *const> nodes, QStringView caption)
{
    const auto found = std::find_if(nodes.begin(), nodes.end(), [caption](const auto *node) {
        return node->captionView() == caption;
    });
    return found == nodes.end() ? nullptr : *found;
}

// The node these captions lead to from the top of the tree down, or null
// when one of them leads nowhere.
CatalogueNode *nodeAlong(const CatalogueModel &nodes, const QStringList &path)
{
    CatalogueNode *node = nullptr;
    for (const QString &caption : path) {
        node = calledAmong(node ? node->children() : nodes.topLevelNodes(), caption);
        if (!node)
            return nullptr;
    }
    return node;
}

// The captions from the top of the tree down to the node; none for null.
QStringList pathTo(const CatalogueNode *node)
{
    QStringList path;
    for (; node; node = node->parent())
        path.prepend(node->caption());
    return path;
}

// Expands each of the root's children whose caption is one of these.
void expandCalled(CatalogueView &tree, const CatalogueNode *root, QStringList captions)
{
    if (captions.isEmpty())
        return;
    // Sorted once, for a look-up per child that copies no caption.
    std::sort(captions.begin(), captions.end());
    const auto remembered = [&captions](QStringView caption) {
        return std::binary_search(captions.cbegin(), captions.cend(), caption,
                                  [](QStringView a, QStringView b) { return a < b; });
    };
    for (CatalogueNode *child : root->children())
        if (child->hasChildren() && remembered(child->captionView()))
            tree.expand(child);
}

} // namespace

namespace RememberedTree {

CatalogueNode *restore(const Catalogue &catalogue, CatalogueView &tree)
{
    const CatalogueModel &nodes = catalogue.nodes();
    const TreeSettings settings(catalogue);
    // A run that could not read its tree file may have no root at all.
    if (nodes.topLevelCount() == 0 || !settings.contains(RootExpandedKey))
        return nullptr;
    CatalogueNode *root = nodes.root();
    tree.setExpanded(nodes.indexOf(root), settings.value(RootExpandedKey).toBool());
    expandCalled(tree, root, settings.value(ExpandedKey).toStringList());
    return nodeAlong(nodes, settings.value(SelectedKey).toStringList());
}

void remember(const Catalogue &catalogue, const CatalogueView &tree)
{
    // A run that read part of the catalogue shows part of it: how that was
    // left says nothing of the whole, whose memory stays for the next run.
    if (catalogue.isReadOnly())
        return;
    const CatalogueModel &nodes = catalogue.nodes();
    const CatalogueNode *root = nodes.root();
    QStringList expanded;
    for (const CatalogueNode *child : root->children())
        if (tree.isExpanded(nodes.indexOf(child)))
            expanded << child->caption();
    TreeSettings settings(catalogue);
    settings.setValue(RootExpandedKey, tree.isExpanded(nodes.indexOf(root)));
    settings.setValue(ExpandedKey, expanded);
    settings.setValue(SelectedKey, pathTo(catalogue.selected()));
}

} // namespace RememberedTree
