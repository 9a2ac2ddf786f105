#pragma once
// The shell's state over an open service, as start-up builds it: where the current
// shift, the signed-in user and the logo live.
#include "korval_pos/providers/app_provider.h"
#include "korval_shared/utils/local_shared.h"

#include <QString>

#include <memory>

namespace korval::test {

class ShellState {
public:
    ShellState(DatabaseService& service, const QString& storePath) : m_settings(storePath)
    {
        m_settings.load();
        m_app.init(service, m_settings);
    }
    AppProvider& app() { return m_app; }

private:
    LocalShared m_settings;
    AppProvider m_app;
};

}  // namespace korval::test
