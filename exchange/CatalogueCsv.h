#pragma once

#include <QString>
#include <QStringList>

// The program's own CSV export: its header and the cells that a spreadsheet
// would take for a formula. The header names are those the common password
// managers' importers map by themselves (name, url, username, password,
// notes), so a file exported here is read there too; the program's own
// import knows every column and brings the file back as the same catalogue.
namespace CatalogueCsv {

// One line per entry in tree order. "kind" is Affiliate or Program; a
// program's "affiliate" names the affiliate it is under, an affiliate's is
// empty. "url" and "login_url" are the affiliate's "Main URL" and
// "Members/login URL"; "codes" is a program's notes and codes.
inline const QString Kind = QStringLiteral("kind");
inline const QString Affiliate = QStringLiteral("affiliate");
inline const QString Name = QStringLiteral("name");
inline const QString Url = QStringLiteral("url");
inline const QString LoginUrl = QStringLiteral("login_url");
inline const QString Username = QStringLiteral("username");
inline const QString Password = QStringLiteral("password");
inline const QString Notes = QStringLiteral("notes");
inline const QString Codes = QStringLiteral("codes");
inline const QStringList Header{Kind,     Affiliate, Name,  Url,  LoginUrl,
                                Username, Password,  Notes, Codes};

// The values of the "kind" column.
inline const QString AffiliateKind = QStringLiteral("affiliate");
inline const QString ProgramKind = QStringLiteral("program");

// Whether a header row is the program's own export's.
bool isOwnHeader(const QStringList &header);

// A cell as the export writes it: one that starts as a spreadsheet formula
// would (=, +, -, @, a tab or a carriage return) gets a leading apostrophe,
// which spreadsheets show as text and do not show; so does one that already
// starts with apostrophes before such a character, so that reading it back
// is exact.
QString guardedCell(const QString &value);
// The value a cell of the program's own export stands for: one apostrophe
// fewer in front of such a start, else the cell as it is.
QString unguardedCell(const QString &cell);

} // namespace CatalogueCsv
