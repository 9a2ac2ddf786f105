#pragma once
// The first settings page: the shop's device record as it stands, read only, in four
// cards, with copy buttons on the numbers people type elsewhere.
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace korval {

class AppProvider;

// A real number in its default decimal form: 15 reads "15.0", 12.5 "12.5".
QString defaultDecimalText(double value);
// What the copy message shows of a value: at most 20 characters, then "...".
QString copiedValuePreview(const QString& value);

class DeviceInfoSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 800;
    static constexpr int kCopyMessageMs = 2000;

    explicit DeviceInfoSettings(AppProvider& app, QWidget* parent = nullptr);

    // Draws the page again from the app state.
    void rebuild();
    // The value label of a row by its caption (the active language's); none when the
    // row is not shown.
    QLabel* valueOf(const QString& caption) const;
    // Puts the value on the clipboard and says so.
    void copyValue(const QString& value);

private:
    QWidget* card(const QString& icon, const QString& title, const QColor& colour, QWidget* parent);
    void addRow(QWidget* card, const QString& icon, const QString& caption, const QString& value,
                const QColor& colour, bool copyable, int maxLines = 1, const QString& objectName = {});

    AppProvider& m_app;
    QVBoxLayout* m_outer;
    QWidget* m_content = nullptr;
};

}  // namespace korval
