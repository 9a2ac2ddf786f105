#pragma once
// The card the catalogue's small forms share (category, unit, service, add-on), in the
// forms' frame: the picture box of those that have one, the Arabic and English name
// fields, then the form's own fields.
//
// The save runs here: the buttons are disabled while it runs; a refusal about a name
// is said under that field and any other refusal in a red message; a failure says
// "Error saving data" (the reason goes to the log); a success says "Saved
// successfully" and closes with the stored record's id. The dialog stays open
// otherwise, with the texts as typed.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace korval {

class PictureTile;

class CatalogueFormCard : public FormFrame {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* englishNameField() const { return m_englishName; }
    // The message under each name field; empty when there is none.
    QString nameError() const;
    QString englishNameError() const;
    // The picture box of a form that has one (not the unit form); null otherwise.
    PictureTile* pictureTile() const { return m_picture; }

    // A field of a form: label above, the input, its message below (hidden when empty).
    struct Field {
        QLabel* label;
        QLineEdit* input;
        QLabel* error;
    };
    // A number of a form, in the application's number field: what it refuses is said
    // under it as it is typed.
    struct NumberFieldRow {
        QLabel* label;
        NumberField* input;
        QLabel* error;
    };

protected:
    CatalogueFormCard(const QString& objectName, bool editing, QWidget* parent = nullptr);

    bool editing() const { return m_editing; }
    // Where a form puts its own fields, below the names.
    QVBoxLayout* body() const { return content(); }
    QWidget* namesRow() const { return m_namesRow; }
    Field makeField(QWidget* parent);
    // Made and added to the form's body, below what is there.
    NumberFieldRow addNumberField(const NumberRule& rule);
    // The field's number at a save; none, with its message under it, while it is blank
    // (`blankMessage`), unfinished such as a lone point (`unfinishedMessage`) or refused.
    static std::optional<double> takeNumber(const NumberFieldRow& field, const QString& blankMessage,
                                            const QString& unfinishedMessage);
    static void showError(QLabel* label, const QString& text) { showFieldError(label, text); }
    // The title of the header and the labels of the name fields, in the active language.
    void setTexts(const QString& title, const QString& nameLabel, const QString& englishLabel);
    // The name field's own check: empty after trimming gives `message`.
    bool checkName(const QString& message);
    // Puts the picture box, centred, at the top of the form, showing the stored picture.
    void addPictureTile(const std::optional<QString>& stored);
    // The picture to store: the one the box holds (as stored until another is picked).
    std::optional<QString> picture() const;

    // One write: the refusal, or none with the stored record's id in `storedId`.
    using Write = std::function<std::optional<Refusal>(QString& storedId)>;
    void runSave(const Write& write);

private:
    QString saveText() const;

    bool m_editing;
    QWidget* m_namesRow;
    Field m_nameField;
    Field m_englishField;
    QLineEdit* m_name;
    QLineEdit* m_englishName;
    PictureTile* m_picture = nullptr;
};

// The shortest text that reads back as the same number, with ".0" for a whole number:
// 15 gives "15.0", 12.5 "12.5".
QString decimalText(double value);

}  // namespace korval
