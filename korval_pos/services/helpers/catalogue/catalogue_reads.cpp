#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/lan/lan_reader.h"
#include "korval_pos/services/sqlite_database.h"

#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace korval {

namespace {

struct CatalogueAnswer {
    std::optional<std::vector<Item>> items;
    QString failure;
};

CatalogueAnswer readingOf(const CatalogueReads::Read& read, const ItemHelper& items)
{
    try {
        return {read(items), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

}  // namespace

CatalogueReads::CatalogueReads(const ItemHelper& items) : m_items(&items)
{
    const QString path = items.database().path();
    if (!path.isEmpty() && path != QLatin1String(":memory:") && QCoreApplication::instance() != nullptr)
        m_reader = std::make_shared<LanReader>(path);
}

std::shared_ptr<CatalogueReads> CatalogueReads::of(const ItemHelper& items)
{
    return std::shared_ptr<CatalogueReads>(new CatalogueReads(items));
}

void CatalogueReads::run(Read read, Done done) const
{
    if (!m_reader) {
        CatalogueAnswer answer = readingOf(read, *m_items);
        done(std::move(answer.items), answer.failure);
        return;
    }
    QtConcurrent::run([reader = m_reader, read = std::move(read)] {
        try {
            return reader->read([&](LanReader::Helpers& helpers) { return readingOf(read, helpers.items); });
        } catch (const std::exception& e) {  // the file could not be opened
            return CatalogueAnswer{std::nullopt, QString::fromUtf8(e.what())};
        }
    }).then(QCoreApplication::instance(), [done = std::move(done)](CatalogueAnswer answer) {
        done(std::move(answer.items), answer.failure);
    });
}

}  // namespace korval
