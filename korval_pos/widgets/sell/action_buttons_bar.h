#pragma once
// The bar under the cart, 56 high: the four payment buttons (Cash F7, Deposit F8, Dual
// F9, Delayed F10) from the leading edge, then the utility links Search Services
// (Shift+S), Price Preview (F6) and Reset (Shift+R). The bar only asks: what a button
// starts is the screen's.
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace korval {

class KbdChip;

// A button showing an icon, a label and its key chip; filled, outlined or plain.
class SellActionButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { Filled, Outlined, Plain, Warning };
    SellActionButton(const QString& icon, const QString& keyText, const QColor& colour, Style style,
                     QWidget* parent = nullptr);
    void setLabel(const QString& text);
    QString label() const;
    QString keyText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QColor m_colour;
    Style m_style;
    QLabel* m_icon;
    QLabel* m_label;
    KbdChip* m_chip;
};

// What the sell and buy bars share: the bar itself (white, 56 high, a thin top border),
// the four payment buttons from the leading edge, each asking `pay` with its kind, and
// after a flexible space the links, separated by thin lines. Gives the payment buttons
// and the links in order; the caller labels them.
struct ActionBarLink {
    QString icon;
    QString key;
    bool warning = false;  // red, as "Reset"
};
struct ActionBarParts {
    std::vector<SellActionButton*> payments;
    std::vector<SellActionButton*> links;
};
ActionBarParts fillActionBar(QWidget& bar, const QString& objectName, const std::vector<ActionBarLink>& links,
                             const std::function<void(const QString& kind)>& pay);

class ActionButtonsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    // The checkout kinds, stored as the sale's type; in button order.
    static const QStringList& checkoutKinds();

    explicit ActionButtonsBar(QWidget* parent = nullptr);
    void retranslate();
    // The four payment buttons together.
    void setPaymentEnabled(bool enabled);

    SellActionButton* paymentButton(const QString& kind) const;
    SellActionButton* searchServicesLink() const { return m_services; }
    SellActionButton* pricePreviewLink() const { return m_preview; }
    SellActionButton* resetLink() const { return m_reset; }

signals:
    void checkoutRequested(const QString& kind);
    void searchServicesRequested();
    void pricePreviewRequested();
    void resetRequested();

private:
    std::vector<SellActionButton*> m_payments;
    SellActionButton* m_services;
    SellActionButton* m_preview;
    SellActionButton* m_reset;
};

}  // namespace korval
