#pragma once
// The keyboard-wedge scanner: characters typed less than 200 ms apart and ended by Enter
// are one scanned code; a longer pause drops what was collected. It hears the keys the
// window receives and leaves them to their receiver.
//
// A field that takes text keeps its keys: a price typed quickly into the discount field,
// or a code scanned into a search bar, is that field's, never a second scan. So the
// listener hears only keys that reach no text field, nothing while any dialog is open
// (a code scanned into a dialog belongs to it), and nothing while its owner says it is
// inactive.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace korval {

class ModalHost;

class BarcodeScannerListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 200;

    // modals: the window's dialogs (none: only the toolkit's own modal windows count).
    explicit BarcodeScannerListener(ModalHost* modals, QObject* parent = nullptr);
    ~BarcodeScannerListener() override;

    // Asked at each key; false drops the key and what was collected.
    void setActiveWhen(std::function<bool()> active) { m_active = std::move(active); }
    // Milliseconds from any fixed start; tests give their own clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    bool isSuspended() const;
    const QString& pending() const { return m_buffer; }

signals:
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(const QString& text);
    void finish();

    ModalHost* m_modals;
    std::function<bool()> m_active;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    QString m_buffer;
    qint64 m_last = 0;
};

}  // namespace korval
