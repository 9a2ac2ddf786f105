/*
 * Builds the lookup that reads through an ItemHelper. Barcode and category questions are read
 * directly and answered before the call returns, while a text search is handed to CatalogueReads
 * and answered from its callback. Failures are logged in both ways.
 */
#include "korval_pos/widgets/sell/item_lookup.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"
#include "korval_shared/utils/log.h"

#include <exception>

namespace korval {

namespace {

// Runs the read inside the try but calls the answer for a result after it, so an exception thrown
// by the receiver is not logged as a failed read. Only exceptions derived from std::exception are
// handled here.
template <class Read, class Answer>
void answerWith(const char* what, Read&& read, const Answer& answer, bool emptyOnFailure = false)
{
    std::optional<decltype(read())> result;
    try {
        result = read();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] item lookup (%1) failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
        if (emptyOnFailure) answer({});
        return;
    }
    answer(std::move(*result));
}

}  // namespace

ItemLookup ItemLookup::of(const ItemHelper& items)
{
    // The lambdas keep this bare pointer, so the helper must outlive the lookup and its copies.
    const ItemHelper* helper = &items;
    const std::shared_ptr<CatalogueReads> reads = CatalogueReads::of(items);
    return ItemLookup{
        .bySerial = [helper](const QString& code,
                             Found answer) { answerWith("barcode", [&] { return helper->findItemBySerial(code); }, answer); },
        // A code is one indexed row; a text may match much of the catalogue.
        .byText =
            [reads](const QString& text, int limit, Listed answer) {
                // The text and limit are copied, since the read may run after this call has
                // returned.
                reads->run([text, limit](const ItemHelper& on) { return on.searchItemsByName(text, limit); },
                           [answer = std::move(answer)](std::optional<std::vector<Item>> found, const QString& failure) {
                               if (!found) {
                                   logLine(QStringLiteral("[sell] item lookup (text) failed: ") + failure);
                                   return;
                               }
                               answer(std::move(*found));
                           });
            },
        .byCategory =
            [helper](const QString& categoryId, int limit, Listed answer) {
                // A failure still answers here, with an empty list: ProductPane ends its progress
                // indicator only when an answer comes.
                answerWith("category", [&] { return helper->getItemsByCategory(categoryId, limit); }, answer, true);
            },
    };
}

}  // namespace korval
