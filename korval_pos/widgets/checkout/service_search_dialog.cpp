/*
 * Gives the shared catalogue search dialog the look it needs to pick a service, and adds no
 * behaviour of its own.
 */
#include "korval_pos/widgets/checkout/service_search_dialog.h"

#include "korval_pos/l10n/sell_texts.h"

namespace korval {

namespace {

CatalogueSearchDialog::Look servicesLook(const SellTexts& s)
{
    return {.icon = QStringLiteral("🛎"),
            .title = s.searchServicesTitle(),
            .subtitle = s.searchServicesSubtitle(),
            .hint = s.searchServicesHint(),
            .noneFound = s.searchNoServices(),
            .noneFoundHint = s.searchNoServicesHint(),
            .idle = s.searchBrowseServices(),
            .idleHint = s.searchBrowseServicesHint(),
            .placeholder = QStringLiteral("🛎"),
            .goods = false};
}

}  // namespace

// The look goes to the base as a function, not as a built value, so no text is fetched here.
SearchServiceDialog::SearchServiceDialog(CatalogueSearch source, QWidget* parent)
    : CatalogueSearchDialog(std::move(source), &servicesLook, parent)
{
}

}  // namespace korval
