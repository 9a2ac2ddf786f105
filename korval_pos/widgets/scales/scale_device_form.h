#pragma once
// The form in which one scale device is added or edited: nickname, address, port (one
// of the scale ports or another), and for FTP the login. An address typed as
// "ip:port" carries its port. The password is never put back into its field: the field
// stands for the kept password until it is edited, so an untouched field keeps it.
// Save hands the device to `store`; a refusal is shown and the form stays as typed.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/scale_device.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace korval {

class ScaleDeviceForm : public FormFrame {
    Q_OBJECT
public:
    // The scale ports, in the order of the drop-down and of discovery.
    static const QList<int>& scalePorts();

    using Store = std::function<Outcome<Done>(const ScaleDevice& device)>;
    ScaleDeviceForm(std::optional<ScaleDevice> existing, Store store, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    // What Save would store now.
    ScaleDevice device() const;

    QLineEdit* nicknameField() const { return m_nickname; }
    QLineEdit* addressField() const { return m_address; }
    QComboBox* portBox() const { return m_port; }
    QLineEdit* customPortField() const { return m_customPort; }
    QLineEdit* userField() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    QLabel* hintLabel() const { return m_hint; }

private:
    std::optional<int> chosenPort() const;
    int effectivePort() const;
    void refresh();

    std::optional<ScaleDevice> m_existing;
    Store m_store;
    bool m_passwordEdited = false;
    QLabel* m_nicknameLabel;
    QLineEdit* m_nickname;
    QLabel* m_addressLabel;
    QLineEdit* m_address;
    QLabel* m_portLabel;
    QComboBox* m_port;
    QLabel* m_customPortLabel;
    QLineEdit* m_customPort;
    QLabel* m_userLabel;
    QLineEdit* m_user;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QLabel* m_hint;
};

}  // namespace korval
