#pragma once
// F6 and "Price Preview" on the sell screen. A tab with lines is stored as a price
// preview (its priced lines, their tax, the cart's discount and the lines' total, fees
// left out), its document is shown with "Print", and once the view closes the tab is
// emptied (its order type and table stay). An empty tab is filled from a picked preview:
// its lines in their saved order and its customer when the account still exists; a
// preview with a line of quantity 0 or less is refused whole. Nothing runs while a
// checkout does. Failures are "Sales" cards with their fixed contexts.
#include <QObject>

#include <optional>

namespace korval {

class AppProvider;
class ModalHost;
class PrintService;
class SellScreen;
class SellTabsProvider;
struct PricePreview;
struct Stores;

class SellPricePreview : public QObject {
    Q_OBJECT
public:
    // Lives as long as the screen (its child) and answers the screen's pricePreview hook;
    // previews and customers come from `stores`.
    SellPricePreview(SellScreen& screen, AppProvider& app, SellTabsProvider& tabs, ModalHost& modals,
                     const Stores& stores, PrintService& printing);

    void run();

private:
    void save();
    void load();
    void saved(const QString& tabId, const PricePreview& preview);
    void loadLines(const PricePreview& preview);

    SellScreen& m_screen;
    AppProvider& m_app;
    SellTabsProvider& m_tabs;
    ModalHost& m_modals;
    const Stores& m_stores;
    PrintService& m_printing;
};

}  // namespace korval
