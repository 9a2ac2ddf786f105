/*
 * Hands alerts straight to the presenter of one lazily built instance, keeping none for later.
 */
#include "korval_pos/services/alert_stack.h"

namespace korval {

AlertStack& AlertStack::instance()
{
    static AlertStack stack;
    return stack;
}

void AlertStack::showAlert(const MessageData& message, bool isError)
{
    if (m_presenter) m_presenter(message, isError);
}

}  // namespace korval
