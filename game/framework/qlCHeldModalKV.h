#pragma once

#include "core/ui/TModalWindow.h"
#include "game/framework/qlCHeldWindowKV.h"

namespace HV50
{

// The operations of a binding over an engine modal window (the modal window and the screen).
template <typename Interface> class qlCHeldModalKV : public qlCHeldWindowKV<Interface, TModalWindow>
{
public:
    explicit qlCHeldModalKV(TModalWindow* window) : qlCHeldWindowKV<Interface, TModalWindow>(window) {}

    void SetName(TString name) override
    {
        if (TModalWindow* window = this->Held("SetName"))
        {
            window->SetName(name);
        }
    }
    TString GetName() override
    {
        TModalWindow* window = this->Held("GetName");
        return window ? window->GetName() : TString();
    }
};

} // namespace HV50
