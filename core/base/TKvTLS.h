#pragma once

#include <pthread.h>

namespace HV50
{

// One thread-local slot: each thread sees its own value, null until it sets one.
class TKvTLS
{
public:
    TKvTLS();
    virtual ~TKvTLS();

    TKvTLS(const TKvTLS&) = delete;
    TKvTLS& operator=(const TKvTLS&) = delete;

    // A slot the system could not provide (logged) keeps nothing and reads null.
    void Set(void* value);
    void* Get() const;

private:
    pthread_key_t m_key{};
    bool m_valid = false;
};

} // namespace HV50
