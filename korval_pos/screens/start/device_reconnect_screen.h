#pragma once
// Route "/reconnect": pairs a primary installation without a shop record with the
// shop's record in the cloud. The screen shows a one-time recovery code as a QR code;
// once the cloud sends the shop's device document for that code and it is stored, the
// data recovery screen opens.
#include "korval_pos/widgets/shell/page.h"

class QLabel;
class QTimer;

namespace korval {

class SyncService;

class DeviceReconnectScreen : public RoutePage {
    Q_OBJECT
public:
    DeviceReconnectScreen(AppContext& context, SyncService& sync);
    void retranslate() override;

    const QString& recoveryUuid() const { return m_recoveryUuid; }
    bool listening() const { return m_listening; }
    QLabel* qrLabel() const { return m_qr; }
    QLabel* stateLabel() const { return m_state; }

    // Registers the code on the recovery socket once there is one; every refresh
    // tries again until it has.
    void recover();
    // Reads the socket's state again (the screen does not watch the socket itself).
    void refresh();

private:
    bool socketConnected() const;

    SyncService& m_sync;
    QString m_recoveryUuid;
    bool m_listening = false;
    QLabel* m_title;
    QLabel* m_hint;
    QLabel* m_qr;
    QLabel* m_codeLabel;
    QLabel* m_dot;
    QLabel* m_state;
    QTimer* m_refresh;
};

}  // namespace korval
