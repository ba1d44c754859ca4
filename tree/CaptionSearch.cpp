#include "tree/CaptionSearch.h"

namespace {

// The captions in absolute order, with the place the search starts from:
// one past from's place going on, from's place going back; with no from, the
// start (or end). From itself comes last either way.
struct Walk
{
    std::span<const QStringView> captions;
    std::span<CatalogueNode *const> nodes;
    size_t from;
};

Walk walkFrom(const CatalogueModel &model, const CatalogueNode *from, bool back)
{
    const PreorderCaptions &inOrder = model.inOrder();
    const size_t count = inOrder.captions().size();
    size_t start = back ? count : 0;
    if (from)
        start = size_t(inOrder.positionOf(from)) + (back ? 0 : 1);
    return {inOrder.captions(), inOrder.nodes(), start};
}

bool matches(QStringView caption, QStringView text)
{
    return caption.contains(text, Qt::CaseInsensitive);
}

} // namespace

namespace CaptionSearch {

CatalogueNode *next(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text)
{
    if (text.isEmpty())
        return nullptr;
    const Walk walk = walkFrom(nodes, from, false);
    const size_t count = walk.captions.size();
    // From the node after from to the last, then round from the first.
    for (size_t i = walk.from; i < count; ++i) {
        if (matches(walk.captions[i], text))
            return walk.nodes[i];
    }
    for (size_t i = 0; i < walk.from && i < count; ++i) {
        if (matches(walk.captions[i], text))
            return walk.nodes[i];
    }
    return nullptr;
}

CatalogueNode *previous(const CatalogueModel &nodes, const CatalogueNode *from, QStringView text)
{
    if (text.isEmpty())
        return nullptr;
    const Walk walk = walkFrom(nodes, from, true);
    const size_t count = walk.captions.size();
    // From the node before from back to the first, then round from the last.
    for (size_t i = walk.from; i > 0; --i) {
        if (matches(walk.captions[i - 1], text))
            return walk.nodes[i - 1];
    }
    for (size_t i = count; i > walk.from; --i) {
        if (matches(walk.captions[i - 1], text))
            return walk.nodes[i - 1];
    }
    return nullptr;
}

} // namespace CaptionSearch
