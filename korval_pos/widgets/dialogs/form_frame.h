#pragma once
// The frame of the application's modal forms: a card with a header band (icon, title,
// close button) in the form's colours, the form's own content under it, and a grey
// footer with Cancel and the save button. The close button and Cancel close without a
// result. While a save runs both buttons are disabled and the save button says
// "Saving..."; the card fades in the first time it is shown.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QColor>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class FormFrame : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;

    // How a form dresses the frame.
    struct Look {
        QString icon;
        QColor primary = theme::kPrimary;
        QColor primaryDark = theme::kPrimaryDark;
        // Long forms scroll between the header and the footer.
        bool scrolls = false;
    };

    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QString title() const;
    bool isSaving() const { return m_saving; }

    virtual void save() = 0;

    // The header band (icon, title, close button) in the look's colours, for cards that
    // dress like a form without its footer.
    static QWidget* headerBand(QWidget* parent, const Look& look, QLabel*& title, QToolButton*& close);

protected:
    FormFrame(const QString& objectName, const Look& look, QWidget* parent);

    // The column the form fills, between the header and the footer.
    QVBoxLayout* content() const { return m_content; }
    QWidget* contentWidget() const { return m_contentWidget; }
    // The title, Cancel, and the save button's text unless a save is running.
    void setFrameTexts(const QString& title, const QString& saveText);
    // Marks a save as running or ended and retranslates; an ended save leaves a
    // closing card as it is.
    void beginSaving();
    void endSaving();
    // The red message of a save that failed (by default "Error saving data"), and the
    // green one of a save that succeeded, after which the card closes with `result`.
    void showSaveFailed(const QString& text = {});
    void closeSaved(const QVariant& result);

    void showEvent(QShowEvent* event) override;

private:
    bool m_saving = false;
    bool m_faded = false;
    QLabel* m_title;
    QToolButton* m_close;
    QWidget* m_contentWidget;
    QVBoxLayout* m_content;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

}  // namespace korval
