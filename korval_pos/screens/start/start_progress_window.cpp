#include "korval_pos/screens/start/start_progress_window.h"

#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {
const StartTexts& startTextsIn(bool arabic) { return arabic ? StartTexts::arabic() : StartTexts::english(); }
}  // namespace

StartProgressWindow::StartProgressWindow(bool arabic, QWidget* parent)
    : QWidget(parent),
      m_arabic(arabic),
      m_title(new QLabel(QStringLiteral("Korval Vendra"), this)),
      m_text(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_creep(new QTimer(this))
{
    setObjectName(QStringLiteral("startProgressWindow"));
    setWindowTitle(QStringLiteral("Korval Vendra"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setFixedSize(460, 170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 24);
    layout->setSpacing(12);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(theme::kPrimary.name()));
    // A Latin name would sit on the left of an Arabic window: it takes the window's side.
    m_title->setAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-size: 15px; color: #181D1C;"));
    // Steps: the schema, the checkpoints, the opening; each fills its third.
    m_bar->setRange(0, 3 * kStepWidth);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: #E6E9E8; } "
                                        "QProgressBar::chunk { border-radius: 5px; background: %1; }")
                             .arg(theme::kPrimary.name()));
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    m_text->setText(startTextsIn(m_arabic).initializing());
    m_bar->setValue(0);
    // Over the middle of the screen it starts on, as the main window is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    // A piece of a long step can take many seconds: the bar keeps going towards its end.
    m_creep->setInterval(200);
    connect(m_creep, &QTimer::timeout, this, [this] { creep(); });
}

void StartProgressWindow::runUpTo(int from, int to)
{
    m_bar->setValue(std::max(m_bar->value(), from));
    m_ceiling = to;
    if (!m_creep->isActive()) m_creep->start();
}

void StartProgressWindow::creep()
{
    // A twentieth of what is left each time: it slows down and stays short of the end.
    const int left = m_ceiling - m_bar->value();
    if (left > 1) m_bar->setValue(m_bar->value() + std::max(1, left / 20));
}

void StartProgressWindow::showStep(PrepareStep step)
{
    const StartTexts& t = startTextsIn(m_arabic);
    switch (step) {
    case PrepareStep::Schema:
        m_text->setText(t.updatingSchema());
        m_step = 0;
        break;
    case PrepareStep::Checkpoints:
        m_text->setText(t.updatingCheckpoints());
        m_step = 1;
        break;
    }
    runUpTo(m_step * kStepWidth, (m_step + 1) * kStepWidth);
}

void StartProgressWindow::showPieces(int done, int of)
{
    if (of <= 0) return;
    const int base = m_step * kStepWidth;
    const int reached = base + kStepWidth * std::clamp(done, 0, of) / of;
    const int next = base + kStepWidth * std::clamp(done + 1, 0, of) / of;
    runUpTo(reached, next);
}

void StartProgressWindow::showOpening()
{
    m_text->setText(startTextsIn(m_arabic).openingShop());
    m_step = 2;
    runUpTo(2 * kStepWidth, 3 * kStepWidth);
}

QString StartProgressWindow::titleText() const { return m_title->text(); }
QString StartProgressWindow::shownText() const { return m_text->text(); }
int StartProgressWindow::barValue() const { return m_bar->value(); }
int StartProgressWindow::barMaximum() const { return m_bar->maximum(); }

}  // namespace korval
