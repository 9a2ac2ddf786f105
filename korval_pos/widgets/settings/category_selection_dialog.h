#pragma once
// The kitchen categories of one printer: every category, in the order given, with a tick
// box. It works on its own copy of the selection: a tick appends the id at the end, an
// untick removes it, and ids of categories no longer listed are kept (and counted).
// "Done" closes with the ids (a QStringList, possibly empty); Cancel, the close button
// or a click beside it close without a result.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/category.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class CategorySelectionDialog : public DialogCard {
    Q_OBJECT
public:
    CategorySelectionDialog(const std::vector<Category>& categories, QStringList selected, QWidget* parent = nullptr);
    void retranslate() override;

    const QStringList& selection() const { return m_selected; }
    // The row of the category at `index` in the list given.
    QCheckBox* row(int index) const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QLabel* emptyNotice() const { return m_empty; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }

private:
    void toggle(const QString& id);
    void showSelection();

    std::vector<Category> m_categories;
    QStringList m_selected;
    std::vector<QCheckBox*> m_rows;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_empty = nullptr;
    QLabel* m_count;
    QPushButton* m_cancel;
    QPushButton* m_done;
};

}  // namespace korval
