/*
 * Wraps one pthread key: the constructor tries to create it, and the other methods touch it only
 * if that worked.
 */
#include "core/base/TKvTLS.h"

#include "core/base/Log.h"

#include <cstring>

namespace HV50
{

TKvTLS::TKvTLS()
{
    // No destructor function is registered, so a value still set when its thread exits is not
    // freed here.
    const int error = pthread_key_create(&m_key, nullptr);
    m_valid = error == 0;
    if (!m_valid)
        Log(TString("TKvTLS: no thread-local slot available: ") + std::strerror(error));
}

TKvTLS::~TKvTLS()
{
    if (m_valid)
        pthread_key_delete(m_key);
}

void TKvTLS::Set(void* value)
{
    if (m_valid)
        pthread_setspecific(m_key, value);
}

void* TKvTLS::Get() const
{
    return m_valid ? pthread_getspecific(m_key) : nullptr;
}

} // namespace HV50
