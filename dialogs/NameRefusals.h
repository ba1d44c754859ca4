#pragma once

#include <QString>
#include <QStringView>

// What the user is told when a name is refused, by an add and by a rename
// alike.
namespace NameRefusals {

// Empty, or one the table holds already.
inline const QString AffiliateEmptyOrTaken =
    QStringLiteral("You didn't enter a affilate name or affilate already exists");
inline const QString ProgramEmptyOrTaken =
    QStringLiteral("You didn't enter a program name or program already exists");
// Why the tree file would not give this name back as it is.
inline QString notCarried(QStringView name)
{
    if (!name.isValidUtf16())
        return QStringLiteral("A name cannot hold half of a character (a lone surrogate)");
    if (name.contains(QChar(u'\0')))
        return QStringLiteral("A name cannot contain a NUL character");
    return QStringLiteral("A name cannot begin with a space or a tab, nor contain a line break");
}
// One whose entries would come back with other kinds.
inline const QString KindsNotKept =
    QStringLiteral("\"My Affilates\" is the name of the tree's root: the programs under an entry "
                   "of that name would turn into affiliates at the next start");

} // namespace NameRefusals
