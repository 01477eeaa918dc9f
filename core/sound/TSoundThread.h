#pragma once

#include "core/base/TThread.h"

namespace HV50
{

class TSoundManager;

// Polls the sound manager every 30 ms until asked to stop.
class TSoundThread : public TThread
{
public:
    explicit TSoundThread(TSoundManager& manager) : m_manager(manager) {}
    ~TSoundThread() override;

protected:
    void Run(const std::atomic<bool>& stopRequested) override;

private:
    TSoundManager& m_manager;
};

} // namespace HV50
