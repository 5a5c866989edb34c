#pragma once
// The line a person reads when a conversion fails: what went wrong and what to do about it.

#include <QString>

#include <exception>

namespace tablinor::cli {

// The failure's own message, followed by what to do where the failure says it; one line.
QString FailureMessage(const std::exception& failure);

}  // namespace tablinor::cli
