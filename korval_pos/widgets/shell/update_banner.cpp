/*
 * Offers a published update and passes control to the updater. The checker's changed signal runs
 * refresh(), which clears both state flags and sets the visibility; retranslate() then draws the
 * texts and the button from those flags. A press goes through restartAndInstall() to the
 * restarter, by default startUpdaterBesideExecutable(). Success ends the application shortly
 * afterwards, while failure brings the button back beside a message.
 */
#include "korval_pos/widgets/shell/update_banner.h"

#include "korval_pos/l10n/data_management_texts.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/widgets/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace korval {

UpdateBanner::UpdateBanner(UpdateChecker& checker, QWidget* parent)
    : QWidget(parent), m_checker(checker), m_restarter(&UpdateBanner::startUpdaterBesideExecutable)
{
    setObjectName(QStringLiteral("updateBanner"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#updateBanner { background: %1; } QLabel { color: white; }").arg(theme::css(theme::kBrand)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    row->addWidget(m_text, 1);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("updaterFailure"));
    m_failure->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: %1; border-radius: 6px; "
                                            "padding: 2px 8px; }")
                                 .arg(theme::css(theme::kError)));
    m_failure->hide();
    row->addWidget(m_failure);
    m_restart = new QPushButton(this);
    m_restart->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_restart);
    connect(m_restart, &QPushButton::clicked, this, &UpdateBanner::restartAndInstall);
    connect(&checker, &UpdateChecker::changed, this, &UpdateBanner::refresh);
    refresh();
}

void UpdateBanner::refresh()
{
    // Shown anew, the button is usable again.
    m_restarting = false;
    m_failed = false;
    setVisible(m_checker.availableVersion().has_value());
    retranslate();
}

void UpdateBanner::retranslate()
{
    // The label shows rich text, so both versions are escaped: a "<" in one must appear as a
    // character and not open a tag.
    const QString available = m_checker.availableVersion().value_or(QString()).toHtmlEscaped();
    const QString installed = m_checker.installedVersion().toHtmlEscaped();
    m_text->setText(QStringLiteral("⟳  %1 <b>v%2</b>&nbsp;&nbsp;<span style=\"color: rgba(255,255,255,170);\">(v%3)</span>")
                        .arg(DataManagementTexts::of().update(), available, installed));
    m_failure->setText(DataManagementTexts::of().updaterNotStarted());
    m_failure->setVisible(m_failed);
    m_restart->setText(m_restarting ? QStringLiteral("…") : QStringLiteral("↻  ") + DataManagementTexts::of().restartToUpdate());
    m_restart->setEnabled(!m_restarting);
}

void UpdateBanner::restartAndInstall()
{
    if (m_restarting) return;
    m_restarting = true;
    m_failed = false;
    retranslate();
    if (m_restarter && m_restarter()) {
        // The exit waits 300 ms in the event loop, so this handler returns first. m_restarting
        // stays true meanwhile, which keeps the button disabled and stops a second updater from
        // being started.
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(0); });
        return;
    }
    m_restarting = false;
    m_failed = true;
    retranslate();
}

bool UpdateBanner::startUpdaterBesideExecutable()
{
    return startUpdater(QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath(),
                        QCoreApplication::applicationPid());
}

bool UpdateBanner::startUpdater(const QString& folder, const QString& app, qint64 pid)
{
    const QString updater = QDir(folder).absoluteFilePath(QStringLiteral("korval-updater"));
    // A missing file is not executable either, so this one test covers both cases.
    if (!QFileInfo(updater).isExecutable()) return false;
    // The updater must outlive this process, hence detached. The result tells only that it was
    // started, not how it ended. The arguments form a list, so a path with spaces stays one
    // argument.
    return QProcess::startDetached(updater, {QStringLiteral("--app"), app, QStringLiteral("--pid"), QString::number(pid)},
                                   folder);
}

}  // namespace korval
