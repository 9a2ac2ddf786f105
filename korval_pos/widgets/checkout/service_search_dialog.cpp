#include "korval_pos/widgets/checkout/service_search_dialog.h"

#include "korval_pos/l10n/strings.h"

namespace korval {

namespace {

CatalogueSearchDialog::Look servicesLook(const S& s)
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

SearchServiceDialog::SearchServiceDialog(CatalogueSearch source, QWidget* parent)
    : CatalogueSearchDialog(std::move(source), &servicesLook, parent)
{
}

}  // namespace korval
