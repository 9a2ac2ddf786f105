/*
 * Edits a default discount percent and an on/off flag per category, then stores them together.
 * load puts the device's percent in the field and the categories in m_categories, the working copy
 * from then on. A switch writes its flag into that copy, and rebuild draws the rows again from it.
 * save takes the percent from the field and the flags from the copy and hands them to the device
 * helper in one call. The route page adds a title bar and supplies the cancel action.
 */
#include "korval_pos/screens/settings/global_discount_settings.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace korval {

QString GlobalDiscountSettings::percentText(double percent) { return QString::number(percent, 'g', 12); }

QString GlobalDiscountSettings::percentFault() const { return fieldErrorText(m_percentFault); }

// Builds the fixed frame once and leaves the labels without text, which rebuild and refreshHeader
// write in the current language. load comes last because it fills the percent field and, through
// rebuild, swaps the body of the scroll area, so both must exist by then.
GlobalDiscountSettings::GlobalDiscountSettings(AppProvider& app, DeviceHelper& devices, CategoryHelper& categories,
                                               std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_app(app), m_devices(devices), m_categoryStore(categories), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("globalDiscountSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);

    auto* percentCard = new QWidget(this);
    percentCard->setObjectName(QStringLiteral("panelCard"));
    theme::styleAsCard(percentCard);
    auto* percentRow = new QHBoxLayout(percentCard);
    percentRow->setContentsMargins(20, 16, 20, 16);
    auto* percentTexts = new QVBoxLayout;
    m_percentTitle = new QLabel(percentCard);
    m_percentTitle->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    m_percentHint = new QLabel(percentCard);
    m_percentHint->setWordWrap(true);
    m_percentHint->setStyleSheet(QStringLiteral("color: #757575;"));
    percentTexts->addWidget(m_percentTitle);
    percentTexts->addWidget(m_percentHint);
    m_percent = new NumberField(NumberRule::percent(), percentCard);
    m_percent->setObjectName(QStringLiteral("globalDiscountPercent"));
    m_percent->setFixedWidth(110);
    m_percent->setMinimumHeight(40);
    m_percent->setAlignment(Qt::AlignCenter);
    m_suffix = new QLabel(percentCard);
    m_suffix->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    // What the field refuses, under it.
    m_percentFault = makeFieldError(percentCard);
    showNumberFaults(m_percent, m_percentFault);
    auto* field = new QGridLayout;
    field->setSpacing(4);
    field->addWidget(m_percent, 0, 0);
    field->addWidget(m_suffix, 0, 1);
    field->addWidget(m_percentFault, 1, 0, 1, 2);
    percentRow->addLayout(percentTexts, 1);
    percentRow->addLayout(field);
    column->addWidget(percentCard);

    auto* header = new QHBoxLayout;
    m_categoriesTitle = new QLabel(this);
    m_categoriesTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("globalDiscountCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px;"
                                            " font-weight: 600;")
                                 .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.12)));
    header->addWidget(m_categoriesTitle, 1);
    header->addWidget(m_counter);
    column->addLayout(header);

    auto* listHolder = new QWidget(this);
    (new QVBoxLayout(listHolder))->setContentsMargins(0, 0, 0, 0);
    // The empty widget only holds the place until the first rebuild takes it out and puts the list
    // in.
    m_scroll = addScrollingBody(listHolder, new QWidget);
    column->addWidget(listHolder, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelGlobalDiscount"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveGlobalDiscount"));
    for (QPushButton* b : {m_cancel, m_save}) {
        b->setMinimumSize(120, 42);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #BDBDBD; }"));
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws std::bad_function_call, so a page built without a
        // cancel action ignores the press.
        if (m_onCancel) m_onCancel();
    });
    connect(m_save, &QPushButton::clicked, this, &GlobalDiscountSettings::save);
    load();
}

// Reads the settings again, dropping switch changes not yet saved. Without a device record the
// percent is 0. Both reads share one try, so their order decides what a failure leaves: if the
// device read throws, 0 is shown over an empty list; if the category read throws, the percent
// already read is still shown.
void GlobalDiscountSettings::load()
{
    double percent = 0;
    try {
        if (const std::optional<Device> device = m_devices.getDevice()) percent = device->globalDiscountPerc;
        m_categories = m_categoryStore.findDiscountCategories();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[global discount] Failed to read the settings: ") + QString::fromUtf8(e.what()));
        m_categories.clear();
    }
    m_percent->setText(percentText(percent));
    rebuild();
}

// Counts in m_categories and not in the switch widgets, so the number is right as soon as a flag
// changes.
int GlobalDiscountSettings::enabledCount() const
{
    return static_cast<int>(
        std::count_if(m_categories.begin(), m_categories.end(), [](const Category& c) { return c.globalDiscountEnabled; }));
}

// The index follows m_categories, since rebuild adds one switch per category in that order. A
// negative index or one past the end gives null, as does 0 while the list is empty. The pointer is
// good only until the next rebuild, which replaces the switches.
SettingsSwitch* GlobalDiscountSettings::categorySwitch(int index) const
{
    return index >= 0 && index < static_cast<int>(m_switches.size()) ? m_switches[static_cast<std::size_t>(index)] : nullptr;
}

// Brings the counter and both buttons in line with m_categories and m_saving without touching the
// rows, so save can call it and keep the list. Three enabled categories out of eight read "3 / 8".
void GlobalDiscountSettings::refreshHeader()
{
    const CommonTexts& s = CommonTexts::of();
    const QString count = QStringLiteral("%1 / %2").arg(enabledCount()).arg(m_categories.size());
    // Arabic counts in Arabic-Indic digits, as the rest of the Arabic page.
    m_counter->setText(s.isEnglish() ? count : arabicIndicDigits(count));
    m_save->setText(m_saving ? s.saving() : s.save());
    m_save->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
}

// Draws the texts and the list from m_categories but leaves the percent field alone, so a typed,
// unsaved percent outlives a toggle. The new list is built in full before it replaces the old one
// in the scroll area.
void GlobalDiscountSettings::rebuild()
{
    const SettingsTexts& s = SettingsTexts::of();
    m_percentTitle->setText(s.globalDiscountDefault());
    m_percentHint->setText(s.globalDiscountHint());
    m_suffix->setText(s.percentSign());
    m_categoriesTitle->setText(s.globalDiscountCategories());
    m_cancel->setText(s.cancel());
    // These pointers lead into the list that is about to be deleted, so they go first; the loop
    // below fills the vector again.
    m_switches.clear();
    m_emptyBox = nullptr;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("panelCard"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (m_categories.empty()) {
        auto* empty = new QLabel(QStringLiteral("▦\n") + s.globalDiscountNoCategories() + QLatin1Char('\n') +
                                     s.globalDiscountNoCategoriesHint(),
                                 list);
        empty->setObjectName(QStringLiteral("noDiscountCategories"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed #BDBDBD; border-radius: 12px; padding: 32px;"
                                            " color: #757575; background: white; }"));
        rows->addWidget(empty);
        m_emptyBox = empty;
    } else {
        auto* card = new QWidget(list);
        card->setObjectName(QStringLiteral("panelCard"));
        theme::styleAsCard(card, 12);
        auto* cardRows = new QVBoxLayout(card);
        cardRows->setContentsMargins(16, 4, 16, 4);
        cardRows->setSpacing(0);
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            const Category& category = m_categories[i];
            // Dividers stand between rows only: three categories get two.
            if (i > 0) {
                auto* divider = new QFrame(card);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
                cardRows->addWidget(divider);
            }
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 8, 0, 8);
            const bool on = category.globalDiscountEnabled;
            auto* mark = new QLabel(on ? QStringLiteral("✔") : QStringLiteral("○"), card);
            mark->setFixedWidth(24);
            mark->setStyleSheet(on ? QStringLiteral("color: %1; font-size: 16px;").arg(theme::css(theme::kPrimary))
                                   : QStringLiteral("color: #9E9E9E; font-size: 16px;"));
            auto* name = new QLabel(category.displayName(), card);
            name->setStyleSheet(on ? QStringLiteral("font-weight: bold;") : QString());
            auto* toggle = new SettingsSwitch(card);
            // Set before connecting, so the starting state cannot reach the lambda and start a
            // rebuild inside this one.
            toggle->setChecked(on);
            // The index is captured, not the reference, and finds the category at the time of the
            // toggle. It stays right because load, which replaces the vector, also rebuilds the
            // switches. The rebuild then updates the mark, the bold name and the counter.
            connect(toggle, &SettingsSwitch::toggled, this, [this, i](bool value) {
                m_categories[i].globalDiscountEnabled = value;
                rebuild();
            });
            row->addWidget(mark);
            row->addWidget(name, 1);
            row->addWidget(toggle);
            cardRows->addLayout(row);
            m_switches.push_back(toggle);
        }
        rows->addWidget(card);
    }
    rows->addStretch(1);
    // Read before the swap, because changing the body can move the bar; otherwise toggling a
    // switch far down could throw the user back to the top.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // takeWidget gives ownership back to the caller, so the old list must be disposed of here.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // the switch being toggled may be what asked for the rebuild
    }
    setScrollingBody(m_scroll, list);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    refreshHeader();
}

// Checks the field, marks the page as saving, stores, then reports. A refusal and a std::exception
// end in the same message and differ only in the logged line. The field and m_categories are not
// reset on failure, so Save can be pressed again with the same entries.
void GlobalDiscountSettings::save()
{
    if (m_saving) return;
    const SettingsTexts& s = SettingsTexts::of();
    const std::optional<double> typed = m_percent->value();
    // Returns before m_saving is set, so the buttons stay enabled and the percent can be
    // corrected.
    if (!typed) {
        FloatingMessage::show(this, s.globalDiscountPercentRange(), FloatingMessage::Kind::Error);
        return;
    }
    const double percent = *typed;
    // From here a second call returns at the top, and refreshHeader disables both buttons.
    m_saving = true;
    refreshHeader();
    std::vector<std::pair<QString, bool>> switches;
    for (const Category& category : m_categories) switches.emplace_back(idText(category.id), category.globalDiscountEnabled);
    bool saved = false;
    try {
        // The percent was checked above; a refusal still gets the failure message.
        const Outcome<Device> stored =
            m_devices.saveGlobalDiscount(m_app.user().value_or(User{}), percent, switches, m_categoryStore);
        saved = stored.has_value();
        if (!saved) logLine(QStringLiteral("[global discount] Refused: ") + refusalText(stored.refusal(), RefusalTexts::english()));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[global discount] Save failed: ") + QString::fromUtf8(e.what()));
    }
    // Stands after the try block so that success, a refusal and a caught exception all reach it;
    // otherwise the buttons would stay disabled.
    m_saving = false;
    refreshHeader();
    FloatingMessage::show(this, saved ? s.globalDiscountSaved() : s.globalDiscountSaveFailed(),
                          saved ? FloatingMessage::Kind::Success : FloatingMessage::Kind::Error);
}

// Stacks the title bar over the settings page. The cancel action asks canPop first, so with
// nothing to go back to the button does nothing. The background rule names the object so that it
// does not spread to child widgets, and WA_StyledBackground lets a QWidget subclass paint it.
GlobalDiscountRoutePage::GlobalDiscountRoutePage(AppContext& context, DeviceHelper& devices, CategoryHelper& categories)
    : RoutePage(context)
{
    setObjectName(QStringLiteral("globalDiscountRoute"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#globalDiscountRoute { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, SettingsTexts::of().globalDiscount(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);
    m_body = new GlobalDiscountSettings(app(), devices, categories, [this] {
        if (navigator().canPop()) navigator().pop();
    }, this);
    column->addWidget(m_body, 1);
}

// Rebuilds and does not load, so unsaved switch changes and a typed percent survive a change of
// language.
void GlobalDiscountRoutePage::retranslate()
{
    m_titleBar->setTitle(SettingsTexts::of().globalDiscount());
    m_body->rebuild();
}

}  // namespace korval
