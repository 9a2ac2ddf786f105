/*
 * Asks what to do about a problem with the shop file and passes the chosen answer to a callback.
 * An answer button leads to choose(), except for a first press on restore with a dated copy, which
 * turns the card into a confirmation through confirmRestore(). choose() calls the callback, shows
 * what came of it and closes the card only after a successful restore or carry-on. m_confirming
 * tells which of the two states is shown, and one result label serves both. retranslate() sets the
 * texts and the width from that state, so it must run after the buttons shown have changed.
 */
#include "korval_pos/widgets/shell/file_problem_card.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"

#include <QApplication>
#include <QLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// The text in the screen's language, or in both (English first) before one is known.
QString fileProblemText(bool both, const std::function<QString(const ShellTexts&)>& text)
{
    // The function runs once for each language wanted, so it must format its arguments from the
    // texts it is given, such as the isolation of a path, which differs between English and
    // Arabic.
    if (!both) return text(ShellTexts::of());
    return text(ShellTexts::english()) + QLatin1Char('\n') + text(ShellTexts::arabic());
}

}  // namespace

FileProblemCard::FileProblemCard(FileHealth::Problem problem, QString detail, Answer answer, bool bothLanguages,
                                 QWidget* parent, QDateTime newestCopy, bool carryOnOffered)
    : DialogCard(parent), m_problem(problem), m_detail(std::move(detail)), m_answer(std::move(answer)),
      m_bothLanguages(bothLanguages), m_newestCopy(std::move(newestCopy)), m_carryOnOffered(carryOnOffered)
{
    setObjectName(QStringLiteral("fileProblemCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#fileProblemCard { background: white; border-radius: 24px; }"));
    // Whole at 1366 × 768 in both languages: as wide as its buttons' words (retranslate).
    setMaximumWidth(760);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #C62828;"));
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121;"));
    // The check's own words, as the log keeps them.
    m_detailLabel = new QLabel(this);
    m_detailLabel->setWordWrap(true);
    m_detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #616161; background: #F5F5F5; padding: 8px;"));
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #1B5E20;"));
    m_result->hide();
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addWidget(m_detailLabel);
    column->addWidget(m_result);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    // Makes the buttons that stand for an answer. Cancel is built apart below, as it only leaves
    // the confirmation and does not reach the callback.
    const auto button = [this, actions](const char* name, FileHealth::Choice choice) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(48);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; color: #212121; border: 1px solid #BDBDBD;"
                                        " border-radius: 12px; font-size: 14px; font-weight: 600; padding: 4px 12px; }"));
        // With a valid copy date the first press on restore asks, and the second, on the same
        // button under its new words, restores. Without one the press goes straight to the
        // callback, which can refuse.
        connect(b, &QPushButton::clicked, this, [this, choice] {
            // The copy replaces the file: said which, and what it lacks, before it is made.
            if (choice == FileHealth::Choice::RestoreBackup && m_newestCopy.isValid() && !m_confirming)
                confirmRestore(true);
            else
                choose(choice);
        });
        actions->addWidget(b, 1);
        return b;
    };
    m_restore = button("restoreBackup", FileHealth::Choice::RestoreBackup);
    m_export = button("exportFileCopy", FileHealth::Choice::Export);
    m_carryOn = button("carryOn", FileHealth::Choice::CarryOn);
    // Nothing to export of a file that is gone; nothing to carry on with in one that cannot be read.
    m_export->setVisible(m_problem != FileHealth::Problem::Missing);
    m_carryOn->setVisible(m_carryOnOffered);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelRestore"));
    m_cancel->setMinimumHeight(48);
    m_cancel->setStyleSheet(m_carryOn->styleSheet());
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { confirmRestore(false); });
    actions->addWidget(m_cancel, 1);
    column->addLayout(actions);
    // Last, because it labels and measures all four buttons and reads the layout's margins.
    retranslate();
}

void FileProblemCard::retranslate()
{
    const bool both = m_bothLanguages;
    m_title->setText(fileProblemText(both, [](const ShellTexts& s) { return s.databaseTitle(); }));
    m_message->setText(message());
    m_detailLabel->setText(firstLinesOf(m_detail, 4));
    // An emptied or missing file already has its detail inside the question, so the label would
    // say it twice.
    m_detailLabel->setVisible(!m_detail.isEmpty() && m_problem != FileHealth::Problem::Emptied &&
                              m_problem != FileHealth::Problem::Missing);
    const bool confirming = m_confirming;
    m_restore->setText(fileProblemText(both, [confirming](const ShellTexts& s) {
        return confirming ? s.restoreCopyConfirmed() : s.restoreBackup();
    }));
    m_cancel->setText(fileProblemText(both, [](const ShellTexts& s) { return s.restoreCopyCancel(); }));
    // While asking, the label holds the question and not an answer's result, so it is rebuilt with
    // the other texts.
    if (m_confirming) m_result->setText(confirmText());
    m_export->setText(fileProblemText(both, [](const ShellTexts& s) { return s.exportFileCopy(); }));
    const bool newShop = m_problem == FileHealth::Problem::Missing;
    m_carryOn->setText(fileProblemText(both, [newShop](const ShellTexts& s) { return newShop ? s.startNewShop() : s.carryOn(); }));
    // Each button as wide as its words: the card grows rather than cut them.
    int needed = 0;
    int shown = 0;
    for (QPushButton* b : {m_restore, m_export, m_carryOn, m_cancel}) {
        b->ensurePolished();
        b->setMinimumWidth(b->sizeHint().width());
        // isHidden() and not !isVisible(): before the card is shown, as in the constructor's call,
        // none of its children is visible, though they will take room.
        if (!b->isHidden()) {
            needed += b->minimumWidth();
            ++shown;
        }
    }
    const QMargins margins = layout()->contentsMargins();
    // The 12 is the spacing of the button row and must follow it. Three buttons of 200, 150 and
    // 180 need 530 + 24 + 48 of margins = 602; two of 150 need 360, so the floor of 420 holds.
    // Restore is never hidden, so shown is at least 1.
    setMinimumWidth(std::max(420, needed + (shown - 1) * 12 + margins.left() + margins.right()));
}

// Joins a question for the problem with a sentence on the newest copy. Where carrying on is not
// offered, a damaged file gets the unreadable question instead of the damaged one. Without a valid
// copy date the second sentence says that there is no sound backup.
QString FileProblemCard::message() const
{
    const FileHealth::Problem problem = m_problem;
    const QString detail = m_detail;
    const bool unreadable = !m_carryOnOffered;
    const QString madeAt = m_newestCopy.isValid() ? m_newestCopy.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    return fileProblemText(m_bothLanguages, [problem, detail, unreadable, madeAt](const ShellTexts& s) {
        QString question;
        switch (problem) {
        case FileHealth::Problem::Emptied: question = s.databaseEmptiedQuestion().arg(detail); break;
        case FileHealth::Problem::Older: question = s.databaseOlderQuestion().arg(isolated(detail, !s.isEnglish())); break;
        case FileHealth::Problem::Missing: question = s.databaseMissingQuestion().arg(detail); break;
        case FileHealth::Problem::Damaged:
        case FileHealth::Problem::None:
            question = unreadable ? s.databaseUnreadableQuestion() : s.databaseDamagedQuestion();
            break;
        }
        // What a restore would bring back, before it is pressed.
        return question + QLatin1Char(' ') +
               (madeAt.isEmpty() ? s.noSoundBackup() : s.newestSoundCopy().arg(isolated(madeAt, !s.isEnglish())));
    });
}

// The label also carries the confirmation, which is left out here. isVisible() is false as well
// while the card itself is not shown, so the result is empty then.
QString FileProblemCard::result() const { return m_result->isVisible() && !m_confirming ? m_result->text() : QString(); }

QString FileProblemCard::confirmation() const { return m_confirming ? m_result->text() : QString(); }

// Needs a valid copy date; the click handler starts a confirmation only with one.
QString FileProblemCard::confirmText() const
{
    const QString madeAt = m_newestCopy.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return fileProblemText(m_bothLanguages, [&madeAt](const ShellTexts& s) {
        return s.restoreCopyConfirm().arg(isolated(madeAt, !s.isEnglish()));
    });
}

// Asking leaves only restore and Cancel; going back hides the label and shows export and carry-on
// under the same conditions as the constructor, which must stay in step. retranslate() comes last,
// since restore changes its words and the width counts the buttons now shown.
void FileProblemCard::confirmRestore(bool asking)
{
    if (isClosing()) return;
    m_confirming = asking;
    m_export->setVisible(!asking && m_problem != FileHealth::Problem::Missing);
    m_carryOn->setVisible(!asking && m_carryOnOffered);
    m_cancel->setVisible(asking);
    m_result->setStyleSheet(asking ? QStringLiteral("font-size: 14px; font-weight: 600; color: #E65100;")
                                   : QStringLiteral("font-size: 14px; font-weight: 600; color: #1B5E20;"));
    m_result->setVisible(asking);
    retranslate();
}

void FileProblemCard::choose(FileHealth::Choice choice)
{
    if (isClosing()) return;
    // Must come before the answer's text is set: going back hides the label and would take a
    // result shown earlier with it.
    if (m_confirming) confirmRestore(false);
    const Outcome<QString> answered = m_answer(choice);
    const bool both = m_bothLanguages;
    QString said;
    // A refusal leaves the card open for another answer. RecordMissing is worded as having no
    // sound backup, other codes through refusalText().
    if (!answered) {
        const Refusal refusal = answered.refusal();
        said = refusal.code == RefusalCode::RecordMissing
                   ? fileProblemText(both, [](const ShellTexts& s) { return s.noSoundBackup(); })
                   : fileProblemText(both, [&refusal](const ShellTexts& s) { return refusalText(refusal, RefusalTexts::of(s)); });
        m_result->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #C62828;"));
    } else if (choice == FileHealth::Choice::Export) {
        const QString path = *answered;
        said = fileProblemText(both, [&path](const ShellTexts& s) { return s.fileCopyWritten().arg(isolated(path, !s.isEnglish())); });
    } else if (choice == FileHealth::Choice::RestoreBackup) {
        const QString path = *answered;
        said = fileProblemText(both, [&path](const ShellTexts& s) { return s.backupRestored().arg(isolated(path, !s.isEnglish())); });
    }
    // Still empty after a successful carry-on, which closes the card without a word.
    if (!said.isEmpty()) {
        m_result->setText(said);
        m_result->show();
    }
    if (answered && choice == FileHealth::Choice::RestoreBackup) done(*answered);
    if (answered && choice == FileHealth::Choice::CarryOn) done(static_cast<int>(choice));
}

}  // namespace korval
