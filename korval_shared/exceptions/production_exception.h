#pragma once
// The one error type of production: a code that the screen turns into a message,
// and the values that message needs.
#include "korval_shared/utils/json.h"

#include <QString>

#include <stdexcept>

namespace korval {

class ProductionException : public std::runtime_error {
public:
    explicit ProductionException(const QString& code, Json params = Json::object())
        : std::runtime_error("ProductionException(" + ss(code) + ")"), m_code(code), m_params(std::move(params))
    {
    }

    const QString& code() const { return m_code; }
    const Json& params() const { return m_params; }

private:
    QString m_code;
    Json m_params;
};

}  // namespace korval
