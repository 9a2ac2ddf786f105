#pragma once
// The frame the catalogue's small forms share (category, unit, service, add-on): the
// header band with its icon, title and close button, the Arabic and English name
// fields, the form's own fields under them, and Cancel and the save button.
//
// The save runs here: the buttons are disabled while it runs; a refusal about a name
// is said under that field and any other refusal in a red message; a failure says
// "Error saving data" (the reason goes to the log); a success says "Saved
// successfully" and closes with the stored record's id. The dialog stays open
// otherwise, with the texts as typed.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class CatalogueFormCard : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* englishNameField() const { return m_englishName; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    bool isSaving() const { return m_saving; }
    // The message under each name field; empty when there is none.
    QString nameError() const;
    QString englishNameError() const;

    // Validates, writes and reports (see above).
    virtual void save() = 0;
    void retranslate() override;

    // A field of a form: label above, the input, its message below (hidden when empty).
    struct Field {
        QLabel* label;
        QLineEdit* input;
        QLabel* error;
    };

protected:
    CatalogueFormCard(const QString& objectName, bool editing, QWidget* parent = nullptr);

    bool editing() const { return m_editing; }
    // Where a form puts its own fields, below the names.
    QVBoxLayout* body() const { return m_body; }
    QWidget* namesRow() const { return m_namesRow; }
    Field makeField(QWidget* parent);
    static void showError(QLabel* label, const QString& text);
    // The title of the header and the labels of the name fields, in the active language.
    void setTexts(const QString& title, const QString& nameLabel, const QString& englishLabel);
    // The name field's own check: empty after trimming gives `message`.
    bool checkName(const QString& message);

    // One write: the refusal, or none with the stored record's id in `storedId`.
    using Write = std::function<std::optional<Refusal>(QString& storedId)>;
    void runSave(const Write& write);

    void showEvent(QShowEvent* event) override;

private:
    bool m_editing;
    bool m_saving = false;
    bool m_faded = false;
    QLabel* m_title;
    QToolButton* m_close;
    QWidget* m_namesRow;
    Field m_nameField;
    Field m_englishField;
    QLineEdit* m_name;
    QLineEdit* m_englishName;
    QVBoxLayout* m_body;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// Typing keeps only the leading part of the text that reads as an amount with at most
// two decimals: "12.345" leaves "12.34", "1.2.3" leaves "1.2", "12a" leaves "12".
void keepLeadingAmount(QLineEdit* field);
// The shortest text that reads back as the same number, with ".0" for a whole number:
// 15 gives "15.0", 12.5 "12.5".
QString decimalText(double value);

}  // namespace korval
