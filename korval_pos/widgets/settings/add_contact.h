#pragma once
// Asks for one contact of the shop (a phone number, an e-mail address): closes with the
// text as typed, or no result. An empty field closes nothing; a text holding a comma is
// refused under the field, since the shop record joins its contacts with commas.
#include "korval_pos/widgets/dialogs/form_frame.h"

class QLabel;
class QLineEdit;

namespace korval {

class AddContact : public FormFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;

    explicit AddContact(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The message under the field; empty when none is shown.
    QString error() const;

    void save() override;
    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QLabel* m_error;
};

}  // namespace korval
