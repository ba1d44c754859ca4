#include "catalogue/CatalogueMerge.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "catalogue/NamedRows.h"
#include "catalogue/Paths.h"
#include "exchange/CatalogueCsv.h"
#include "store/AffiliatesTable.h"
#include "store/CredentialStore.h"
#include "store/DataKey.h"
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "store/ProgramsTable.h"
#include "store/StoreError.h"
#include "tree/CatalogueModel.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The credential store's key for the identifier, waited for at most `wait`.
// The window is left to repaint meanwhile but takes no input, so no command
// starts while this one waits.
std::optional<SecretKey> storedKey(const QString &identifier, std::chrono::milliseconds wait)
{
    if (wait <= std::chrono::milliseconds::zero())
        return std::nullopt;
    std::optional<SecretKey> found;
    QEventLoop loop;
    // Gone before the loop: an answer later than the wait goes nowhere.
    QObject receiver;
    CredentialStore::read(identifier, &receiver,
                          [&](std::optional<SecretKey> key, const QString &) {
                              found = std::move(key);
                              loop.quit();
                          });
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return found;
}

// The other catalogue's key: a backup's beside its files first, then the
// user's key file, then the credential store.
std::optional<SecretKey> keyOf(const QString &folder, const QString &identifier,
                               std::chrono::milliseconds storeWait)
{
    const QString keyFileName = identifier + QStringLiteral(".key");
    if (auto key = KeyFile::readAt(folder + BackupKeysFolder + QLatin1Char('/') + keyFileName))
        return key;
    if (auto key = KeyFile::readAt(KeyFile::path(identifier)))
        return key;
    return storedKey(identifier, storeWait);
}

// Why the passwords left out are, and where their key would have to be.
QString whereTheKeyIs(const std::optional<QString> &identifier)
{
    if (!identifier)
        return QStringLiteral("that catalogue's data file names no key, so they open nowhere.");
    return QStringLiteral("that catalogue's key is not on this computer. Put it in the key file "
                          "\"%1\" or in the credential store as \"Orvanta/%2\", and import again.")
        .arg(QDir::toNativeSeparators(KeyFile::path(*identifier)), *identifier);
}

QString withSeparator(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

enum AffiliateColumn { MainUrl, MembersUrl, Username, Password, Notes };
const QStringList AffiliateColumns{AffiliatesTable::MainUrl, AffiliatesTable::MembersUrl,
                                   AffiliatesTable::Username, AffiliatesTable::Password,
                                   AffiliatesTable::Notes};

} // namespace

OtherCatalogue::OtherCatalogue(const QString &folder, std::chrono::milliseconds storeWait)
{
    const QString programFolder = withSeparator(folder);
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    try {
        Catalogue other(programFolder);
        if (other.startForReading() == Catalogue::Start::NoDataFile)
            throw MergeError(QStringLiteral("\"%1\" is not an Orvanta program folder: it holds "
                                            "no %2.")
                                 .arg(shown, DataFileName));
        const std::optional<QString> identifier =
            recordedKeyIdentifier(programFolder + DataFileName);
        if (identifier) {
            if (std::optional<SecretKey> key = keyOf(programFolder, *identifier, storeWait))
                other.affiliates().setSealedColumn(
                    AffiliatesTable::Password,
                    std::make_shared<const PasswordCodec>(std::move(*key)));
        }
        readEntries(other);
        if (m_passwordsLeftOut > 0)
            m_whereTheKeyWouldBe = whereTheKeyIs(identifier);
    } catch (const MergeError &) {
        throw;
    } catch (const std::exception &error) {
        // The store's, a tree file's or start-up's own words.
        throw MergeError(QStringLiteral("The catalogue in \"%1\" cannot be read: %2")
                             .arg(shown, QString::fromUtf8(error.what())));
    }
}

void OtherCatalogue::readEntries(const Catalogue &other)
{
    const NamedRows affiliates(other.affiliates(), AffiliateColumns);
    const NamedRows programs(other.programs(), {ProgramsTable::Codes});
    m_rows.fields = ColumnMapping::fieldsOf(CatalogueCsv::Header);
    const CatalogueNode *root = other.nodes().firstNode();
    forEachNode(other.nodes(), [&](const CatalogueNode *node, int) {
        if (node == root)
            return;
        QStringList cells;
        if (node->kind() == NodeKind::Affiliate) {
            const Table::OpenedRow *row = affiliates.named(node->caption());
            const auto value = [&](AffiliateColumn column) {
                return row ? affiliates.value(*row, column) : QString();
            };
            if (row && row->locked)
                ++m_passwordsLeftOut;
            cells = {CatalogueCsv::AffiliateKind,
                     QString(),
                     node->caption(),
                     value(MainUrl),
                     value(MembersUrl),
                     value(Username),
                     value(Password),
                     value(Notes),
                     QString()};
        } else if (node->kind() == NodeKind::Program) {
            const Table::OpenedRow *row = programs.named(node->caption());
            cells = {CatalogueCsv::ProgramKind,
                     affiliateOf(node),
                     node->caption(),
                     QString(),
                     QString(),
                     QString(),
                     QString(),
                     QString(),
                     row ? programs.value(*row, 0) : QString()};
        } else {
            return;
        }
        m_captions << node->caption();
        m_rows.rows.push_back({static_cast<int>(m_captions.size()), cells});
    });
}
