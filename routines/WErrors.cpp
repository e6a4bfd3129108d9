#include "WErrors.h"

WError::WError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

void Abort() { throw WAbort(); }
