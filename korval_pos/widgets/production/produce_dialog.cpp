/*
 * Takes a quantity for one item, posts the production run through ProductionHelper and closes with
 * true when it went through. The button and Enter both lead to produce(), which reads the field,
 * may stop at askBelowZero() for a second press, and shows a refusal or an exception in the error
 * box. m_busy and m_askedBelowZero hold the state; retranslate() turns them into the run button's
 * caption and enabled state, so code that changes either calls it afterwards. showError() also
 * resizes the card, since its height depends on the text.
 */
#include "korval_pos/widgets/production/produce_dialog.h"

#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/error_box.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

const QColor kProduceOrange{0xEF, 0x6C, 0x00};
const QColor kProduceOrangeDark{0xBF, 0x36, 0x0C};
const QString kProduceRole = QStringLiteral("inventoryManage");

}  // namespace

// app and production are kept as references and must outlive the card; item and cost are its own
// copies, so the cost shown stays the one given at opening.
ProduceDialog::ProduceDialog(const AppProvider& app, ProductionHelper& production, Item item, ProductionCost cost,
                             QWidget* parent)
    : DialogCard(parent), m_app(app), m_production(production), m_item(std::move(item)), m_cost(cost)
{
    setObjectName(QStringLiteral("produceDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#produceDialog { background: white; border-radius: 12px; }"));
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    column->addWidget(FormFrame::headerBand(
        this, {.icon = QStringLiteral("🏭"), .primary = kProduceOrange, .primaryDark = kProduceOrangeDark}, m_title, m_close));

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 4, 20, 0);
    body->setSpacing(10);
    auto* costBox = new QWidget(this);
    costBox->setObjectName(QStringLiteral("produceCost"));
    costBox->setAttribute(Qt::WA_StyledBackground);
    costBox->setStyleSheet(QStringLiteral("#produceCost { background: #E8F5E9; border: 1px solid #A5D6A7; border-radius: 10px; }"));
    auto* costColumn = new QVBoxLayout(costBox);
    auto* costRow = new QHBoxLayout();
    m_costLabel = new QLabel(costBox);
    m_costLabel->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: 600;"));
    m_costValue = new QLabel(costBox);
    m_costValue->setStyleSheet(QStringLiteral("color: #1B5E20; font-weight: bold; font-size: 18px;"));
    costRow->addWidget(m_costLabel, 1);
    costRow->addWidget(m_costValue);
    m_costParts = new QLabel(costBox);
    m_costParts->setWordWrap(true);
    m_costParts->setStyleSheet(QStringLiteral("color: #558B2F; font-size: 12px;"));
    costColumn->addLayout(costRow);
    costColumn->addWidget(m_costParts);
    body->addWidget(costBox);

    m_quantityLabel = new QLabel(this);
    m_quantity = new NumberField(NumberRule::quantity(3), this);
    m_quantity->setMinimumHeight(44);
    m_quantity->setText(QStringLiteral("1"));
    body->addWidget(m_quantityLabel);
    body->addWidget(m_quantity);
    m_error = new ErrorBox(this);
    m_error->text()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    body->addWidget(m_error);
    // The card's height is measured for wrapped lines at other widths: what is spare goes
    // under the refusal, not between the quantity's word and its field.
    m_quantityLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    body->addStretch(1);
    column->addLayout(body);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 8, 20, 0);
    m_cancel = new QPushButton(this);
    m_run = new QPushButton(this);
    m_ring = new ProgressRing(18, 2.5, Qt::white, m_run);
    m_ring->hide();
    for (QPushButton* b : {m_cancel, m_run}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                           " border-radius: 10px; padding: 0 16px; }"));
    m_run->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                        " font-weight: 600; padding: 0 20px; } QPushButton:disabled { background: #FFCC80; }")
                             .arg(theme::css(kProduceOrange)));
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_run);
    column->addLayout(buttons);
    setFocusProxy(m_quantity);

    // The close button is not disabled by setBusy(), so it tests m_busy itself; Cancel is disabled
    // there instead.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (!m_busy) done(false);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_run, &QPushButton::clicked, this, &ProduceDialog::produce);
    connect(m_quantity, &QLineEdit::returnPressed, this, &ProduceDialog::produce);
    // A question about shortages holds for one quantity only. Asked at 5 and changed to 8, the
    // field drops the question, its box and the runAnyway() caption, and the next press checks 8.
    connect(m_quantity, &QLineEdit::textChanged, this, [this] {
        if (!m_askedBelowZero) return;
        m_askedBelowZero.reset();
        showError(QString());
        retranslate();
    });
    retranslate();
}

void ProduceDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Selected once the show event is over, so that typing replaces the preset 1.
    QTimer::singleShot(0, m_quantity, [field = m_quantity] {
        field->setFocus();
        field->selectAll();
    });
}

QSize ProduceDialog::sizeHint() const
{
    // Its wrapped lines at the card's own width: the plain hint measures them narrower,
    // and the card grew a blank band under the refusal.
    const QSize hint = DialogCard::sizeHint();
    return hasHeightForWidth() ? QSize(width(), heightForWidth(width())) : hint;
}

// True with nobody signed in: the button then stays enabled and produce() answers with
// userUnknown() instead of a tooltip about a missing permission.
bool ProduceDialog::mayRun() const
{
    const std::optional<User>& user = m_app.user();
    return !user || user->roles.contains(kProduceRole);
}

void ProduceDialog::retranslate()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_title->setText(s.produceTitleFormat().arg(isolated(m_item.displayName())));
    m_costLabel->setText(s.unitCost());
    m_costValue->setText(unitCostText());
    m_costParts->setText(s.costPartsFormat().arg(isolated(fixedDecimals(m_cost.materials, 2)),
                                                 isolated(fixedDecimals(m_cost.labour, 2)),
                                                 isolated(fixedDecimals(m_cost.machine, 2)),
                                                 isolated(fixedDecimals(m_cost.overhead, 2))));
    m_quantityLabel->setText(s.quantityToProduce());
    m_cancel->setText(s.cancel());
    // No caption while busy, because the ring sits in the middle of this button.
    m_run->setText(m_busy ? QString() : QStringLiteral("▶  ") + (m_askedBelowZero ? s.runAnyway() : s.runProduction()));
    // Without the role the button stays in sight, disabled, and says why.
    const bool allowed = mayRun();
    m_run->setEnabled(allowed && !m_busy);
    m_run->setToolTip(allowed ? QString() : RefusalTexts::of().actionNotPermitted());
}

QString ProduceDialog::unitCostText() const { return fixedDecimals(m_cost.unitCost(), 2); }

QWidget* ProduceDialog::errorBox() const { return m_error; }

// isHidden() asks for the box's own flag, so the text is also reported while the card itself is
// not yet on screen.
QString ProduceDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text()->text(); }

// An empty text takes the box away; the card is resized both ways, since the box adds to its
// height or frees it.
void ProduceDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    adjustSize();
}

void ProduceDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_quantity->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_ring->setVisible(busy);
    // The ring is a child of the button outside any layout, so it is centred by hand from the
    // button's present size.
    if (busy) m_ring->move((m_run->width() - m_ring->width()) / 2, (m_run->height() - m_ring->height()) / 2);
    retranslate();
}

// Returns true when it has put the question and the run must wait, false when produce() may go on.
bool ProduceDialog::askBelowZero(const User& user, double qty)
{
    // Without the role the run itself refuses a shortage; with it nothing would stop it.
    if (!user.roles.contains(QStringLiteral("sellIntoMinus")) || m_askedBelowZero == qty) return false;
    // Reached on the first press for this quantity: an unset m_askedBelowZero equals no number,
    // while after the question about 5 a second press with 5 has already returned false.
    const std::vector<MaterialShortage> shortages = m_production.shortagesFor(m_item, qty);
    if (shortages.empty()) return false;
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    QStringList lines;
    for (const MaterialShortage& m : shortages)
        lines << s.belowZeroLineFormat().arg(isolated(displayNameOf(m.name, m.nameEn)), isolated(fixedDecimals(m.inStock, 2)),
                                             isolated(fixedDecimals(m.needed, 2)), isolated(fixedDecimals(m.belowZero(), 2)));
    // Set before retranslate(), which reads it to caption the button with runAnyway().
    m_askedBelowZero = qty;
    showError(s.belowZeroQuestionFormat().arg(lines.join(QLatin1Char('\n'))));
    retranslate();
    return true;
}

void ProduceDialog::produce()
{
    // Enter in the field arrives here without passing the button, so the button's disabled state
    // is not enough.
    if (m_busy || !mayRun()) return;
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    const NumberReading reading = m_quantity->reading();
    if (!reading.value || *reading.value <= 0) {
        // A text the field refuses says why ("1,5": use a point); a blank or zero asks
        // for a quantity.
        const QString word = m_quantity->faultText();
        showError(word.isEmpty() ? s.enterQuantityAboveZero() : word);
        return;
    }
    const std::optional<User>& user = m_app.user();
    if (!user) {
        showError(s.userUnknown());
        return;
    }
    // Asked before the busy state, since the card has to stay usable for the second press.
    if (askBelowZero(*user, *reading.value)) return;
    setBusy(true);
    showError(QString());
    QString failure;
    // Only the success path returns from inside; a refusal and an exception both leave their words
    // in failure for the lines after the block.
    try {
        const Outcome<ProductionRun> run = m_production.postProduceN(*user, m_item, *reading.value);
        if (run) {
            setBusy(false);
            done(true);
            return;
        }
        // A copy, as its first argument may be replaced below.
        Refusal refused = run.refusal();
        // The run names a short material by its stored (Arabic) name: said in the language shown.
        if (refused.code == RefusalCode::ProductionInsufficientStock && !refused.args.isEmpty())
            for (const MaterialShortage& m : m_production.shortagesFor(m_item, *reading.value))
                if (m.name == refused.args[0]) {
                    refused.args[0] = displayNameOf(m.name, m.nameEn);
                    break;
                }
        failure = refusalText(refused);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The field is enabled again with its text untouched. A shortage question already answered
    // stays answered: m_askedBelowZero is kept, so trying the same quantity again runs without
    // asking.
    setBusy(false);
    showError(failure);
}

}  // namespace korval
