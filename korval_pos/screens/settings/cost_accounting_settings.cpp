/*
 * Shows the device's stored cost accounting switch on a card and lets the user flip it. The
 * constructor builds the widgets without texts and ends in rebuild(), which fills them from
 * AppProvider and runs again on each changed signal. A click goes to toggle(), which saves the
 * opposite state through ManufacturingHelper and, when turning on, seeds the accounts. The
 * seeding's report passes through reportText() into the warnings box or a floating message. m_busy
 * spans that whole run, locking the switch and turning away a second flip.
 */
#include "korval_pos/screens/settings/cost_accounting_settings.h"

#include "korval_pos/l10n/production_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/production/manufacturing_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

constexpr int kCostAccountingCardWidth = 720;

}  // namespace

CostAccountingSettings::CostAccountingSettings(AppProvider& app, ManufacturingHelper& manufacturing, QWidget* parent)
    : QWidget(parent), m_app(app), m_manufacturing(manufacturing)
{
    setObjectName(QStringLiteral("costAccountingSettings"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("panelCard"));
    theme::styleAsCard(card);
    card->setMaximumWidth(kCostAccountingCardWidth);
    // Stretches of 1, 100 and 1 give the card nearly all the width until it reaches its maximum,
    // and then the rest falls to both sides: in a page 1000 wide, 960 remain inside the margins,
    // the card takes 720 and about 120 stay free left and right.
    outer->addStretch(1);
    outer->addWidget(card, 100, Qt::AlignTop);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("🏭"), card);
    icon->setStyleSheet(QStringLiteral("font-size: 28px;"));
    auto* headings = new QVBoxLayout;
    m_title = new QLabel(card);
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    m_subtitle = new QLabel(card);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    headings->addWidget(m_title);
    headings->addWidget(m_subtitle);
    m_switch = new SettingsSwitch(card);
    m_switch->setObjectName(QStringLiteral("costAccountingSwitch"));
    m_switch->setCheckable(true);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(headings, 1);
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* statusBox = new QWidget(card);
    statusBox->setObjectName(QStringLiteral("costAccountingStatus"));
    statusBox->setAttribute(Qt::WA_StyledBackground);
    // The rule names this one object, so the labels inside the box don't get a border of their
    // own.
    statusBox->setStyleSheet(
        QStringLiteral("QWidget#costAccountingStatus { background: #F5F7FA; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* statusColumn = new QVBoxLayout(statusBox);
    statusColumn->setContentsMargins(14, 12, 14, 12);
    m_status = new QLabel(statusBox);
    m_note = new QLabel(statusBox);
    m_note->setWordWrap(true);
    statusColumn->addWidget(m_status);
    statusColumn->addWidget(m_note);
    column->addWidget(statusBox);

    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("costAccountingError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_error->hide();
    column->addWidget(m_error);
    m_warnings = new QLabel(card);
    m_warnings->setObjectName(QStringLiteral("costAccountingWarnings"));
    m_warnings->setWordWrap(true);
    // Warnings carry account names from the data; as plain text, a name that looks like markup is
    // shown as typed and the line breaks between warnings hold.
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setStyleSheet(QStringLiteral("background: #FFF3E0; color: #E65100; border-radius: 8px; padding: 10px;"));
    m_warnings->hide();
    column->addWidget(m_warnings);

    // The stored switch decides; the click only asks to flip it.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { toggle(); });
    connect(&m_app, &AppProvider::changed, this, &CostAccountingSettings::rebuild);
    rebuild();
}

// Leaves the error and the warnings alone, so a changed signal arriving after a flip doesn't wipe
// the message the flip left behind.
void CostAccountingSettings::rebuild()
{
    const ProductionTexts& s = ProductionTexts::of();
    const bool on = m_app.device() && m_app.device()->costAccountingEnabled;
    m_title->setText(s.costAccountingTitle());
    m_subtitle->setText(s.costAccountingSubtitle());
    // A click has already flipped the checkable button by itself; this puts it back to the stored
    // state. setChecked() doesn't emit clicked, so it can't start another toggle().
    m_switch->setChecked(on);
    m_switch->setEnabled(!m_busy);
    m_status->setText(on ? s.costAccountingOn() : s.costAccountingOff());
    m_status->setStyleSheet(on ? QStringLiteral("font-weight: bold; color: #2E7D32;")
                               : QStringLiteral("font-weight: bold; color: #757575;"));
    m_note->setText(on ? s.costAccountingOnNote() : s.costAccountingOffNote());
}

// An empty text clears the message and hides the label, so no blank row stays in the column.
void CostAccountingSettings::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Saves first, seeds second: a refused save ends the run before any account is touched, and
// turning off never seeds.
void CostAccountingSettings::toggle()
{
    const ProductionTexts& s = ProductionTexts::of();
    if (m_busy) return;
    if (!m_app.device() || !m_app.user()) {
        rebuild();  // nothing to switch: it shows the stored state again
        return;
    }
    // A copy, so the save and the seeding act for the same user even if the provider's user
    // changes between them.
    const User actor = *m_app.user();
    // Taken from the stored record, not from the button, which the click has already changed:
    // stored off gives wanted = true, whatever the button shows.
    const bool wanted = !m_app.device()->costAccountingEnabled;
    m_busy = true;
    setError({});
    m_warnings->hide();
    // With m_busy set, this disables the switch and shows the stored position until the save is
    // through.
    rebuild();
    QPointer<CostAccountingSettings> self(this);
    try {
        const Outcome<Device> saved = m_manufacturing.setCostAccountingEnabled(actor, wanted);
        if (!saved) {
            // A missing role gets its own wording, as the user can act on it; other refusals share
            // one general text.
            setError(saved.refusal().code == RefusalCode::MissingRole ? refusalText(saved.refusal())
                                                                       : s.costAccountingSaveFailed());
        } else if (wanted) {
            // A refusal from here on only adds an error text: the switch was saved above and is
            // not turned back.
            const Outcome<SeedAccountsReport> report = m_manufacturing.ensureSeededAccounts(actor);
            if (!report) {
                setError(s.costAccountingSeedFailed() + refusalText(report.refusal()));
            } else if (!report->warnings.empty()) {
                // Kept on the page: each warning asks for work by hand.
                m_warnings->setText(reportText(*report));
                m_warnings->show();
            } else {
                // Without warnings nothing is left to do by hand, so the report is only a floating
                // message and the page keeps no trace of it.
                FloatingMessage::show(this, reportText(*report), FloatingMessage::Kind::Success);
            }
        }
    } catch (const std::exception& e) {
        // A database failure: the switch is shown as stored, the failure as its text.
        if (!self) return;
        setError(s.costAccountingSeedFailed() + QString::fromUtf8(e.what()));
    }
    // The page may have been deleted during the calls; its members must not be touched then.
    if (!self) return;
    // Cleared before rebuild(), which would otherwise leave the switch disabled.
    m_busy = false;
    rebuild();
}

// The first case that fits wins: nothing to do, then warnings, then the list of changes. With
// warnings present, the created, archived and restored accounts are not mentioned.
QString CostAccountingSettings::reportText(const SeedAccountsReport& report)
{
    const ProductionTexts& s = ProductionTexts::of();
    const bool rtl = !s.isEnglish();
    if (report.noOp()) return s.reservedAccountsReady();
    if (!report.warnings.empty()) {
        // The heading is the first line, so two warnings give three lines.
        QStringList lines{s.seedWarningsTitle()};
        for (const SeedAccountsReport::Warning& w : report.warnings) {
            // Numbers and names are isolated to keep their own reading direction inside the
            // sentence. The values go in with one arg() call, so a "%2" within an account name is
            // not taken for a placeholder.
            const QString line = w.kind == SeedAccountsReport::Warning::Kind::SkippedWithBalance
                                     ? s.seedSkippedWithBalanceFormat().arg(isolated(w.accountNo, rtl),
                                                                            isolated(fixedDecimals(w.balance, 2), rtl))
                                     : s.seedCreateFailedFormat().arg(isolated(w.accountNo, rtl), isolated(w.name, rtl),
                                                                      isolated(w.parentNo, rtl));
            lines << QStringLiteral("• ") + line;
        }
        return lines.join(QLatin1Char('\n'));
    }
    // Created and archived accounts are given as counts, restored ones by number, each with its
    // own sentence: 3 created, none archived and 2 restored make three parts.
    QStringList parts;
    if (!report.created.empty()) parts << s.seedCreatedFormat().arg(report.created.size());
    if (!report.archived.isEmpty()) parts << s.seedArchivedFormat().arg(report.archived.size());
    for (const QString& number : report.restored) parts << s.seedRestoredFormat().arg(isolated(number, rtl));
    return parts.join(QLatin1Char(' ')) + s.seedReservedNumbers();
}

}  // namespace korval
