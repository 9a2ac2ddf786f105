#pragma once
// What is wrong with the shop file and the answers: restore the newest sound copy (its
// date said), export a copy, carry on. A restore is asked once more, saying which copy
// and that work after it is not in it; Cancel restores nothing. Export says where the copy went and leaves the
// question open; a restore closes the card with the copy's path, carrying on with the int
// of FileHealth::Choice::CarryOn. A file that cannot be opened offers no carrying on; a
// missing one has nothing to export, and carrying on starts a new shop. Before the file
// is opened nobody's language is known: the card then says everything in both languages.
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/outcome.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace korval {

class FileProblemCard : public DialogCard {
    Q_OBJECT
public:
    using Answer = std::function<Outcome<QString>(FileHealth::Choice)>;

    // newestCopy: when the newest sound copy beside the file was made; invalid when none.
    FileProblemCard(FileHealth::Problem problem, QString detail, Answer answer, bool bothLanguages = false,
                    QWidget* parent = nullptr, QDateTime newestCopy = {}, bool carryOnOffered = true);
    void retranslate() override;

    QString message() const;
    QString result() const;
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* carryOnButton() const { return m_carryOn; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The restore asked before it is made; empty otherwise.
    QString confirmation() const;

private:
    void choose(FileHealth::Choice choice);
    // Asking before a restore, or back to the answers.
    void confirmRestore(bool asking);
    QString confirmText() const;

    FileHealth::Problem m_problem;
    QString m_detail;
    Answer m_answer;
    bool m_bothLanguages;
    QDateTime m_newestCopy;
    bool m_carryOnOffered;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_detailLabel;
    QLabel* m_result;
    QPushButton* m_restore;
    QPushButton* m_export;
    QPushButton* m_carryOn;
    QPushButton* m_cancel;
    bool m_confirming = false;
};

}  // namespace korval
