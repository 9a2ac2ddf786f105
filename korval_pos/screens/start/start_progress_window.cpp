#include "korval_pos/screens/start/start_progress_window.h"

#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace korval {

namespace {
const StartTexts& startTextsIn(bool arabic) { return arabic ? StartTexts::arabic() : StartTexts::english(); }
}  // namespace

StartProgressWindow::StartProgressWindow(bool arabic, QWidget* parent)
    : QWidget(parent), m_arabic(arabic), m_text(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("startProgressWindow"));
    setWindowTitle(QStringLiteral("Korval Vendra"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setFixedSize(460, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(14);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-size: 15px; color: #181D1C;"));
    // Steps: the schema, the checkpoints, the opening; each fills its third.
    m_bar->setRange(0, 3);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: #E6E9E8; } "
                                        "QProgressBar::chunk { border-radius: 5px; background: %1; }")
                             .arg(theme::kPrimary.name()));
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    m_text->setText(startTextsIn(m_arabic).initializing());
    m_bar->setValue(0);
}

void StartProgressWindow::showStep(PrepareStep step)
{
    const StartTexts& t = startTextsIn(m_arabic);
    switch (step) {
    case PrepareStep::Schema:
        m_text->setText(t.updatingSchema());
        m_bar->setValue(0);
        break;
    case PrepareStep::Checkpoints:
        m_text->setText(t.updatingCheckpoints());
        m_bar->setValue(1);
        break;
    }
}

void StartProgressWindow::showOpening()
{
    m_text->setText(startTextsIn(m_arabic).openingShop());
    m_bar->setValue(2);
}

QString StartProgressWindow::shownText() const { return m_text->text(); }
int StartProgressWindow::barValue() const { return m_bar->value(); }
int StartProgressWindow::barMaximum() const { return m_bar->maximum(); }

}  // namespace korval
