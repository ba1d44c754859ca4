#include "exchange/CatalogueCsv.h"

namespace CatalogueCsv {

namespace {

bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Whether the text is some apostrophes (maybe none) and then a formula's
// first character.
bool looksLikeFormula(const QString &text, qsizetype apostrophes)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'\'')
        ++i;
    return i >= apostrophes && i < text.size() && startsFormula(text.at(i));
}

} // namespace

bool isOwnHeader(const QStringList &header)
{
    return header == Header;
}

QString guardedCell(const QString &value)
{
    return looksLikeFormula(value, 0) ? QLatin1Char('\'') + value : value;
}

QString unguardedCell(const QString &cell)
{
    return looksLikeFormula(cell, 1) ? cell.mid(1) : cell;
}

} // namespace CatalogueCsv
