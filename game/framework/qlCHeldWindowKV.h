#pragma once

#include "core/base/Log.h"
#include "core/ui/TMessage.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIBaseComponentWrapper.h"

#include <memory>

namespace HV50
{

// The window operations of a binding that holds, without owning, an engine window of class W
// that lives in the window tree (image, modal window, screen, text). Over a null window each
// operation logs one line and does nothing or answers 0; GetChild and GetParent answer bindings
// over null.
template <typename Interface, typename W>
class qlCHeldWindowKV : public qlIBaseComponentWrapper<W>, public Interface
{
public:
    explicit qlCHeldWindowKV(W* window) : qlIBaseComponentWrapper<W>(window) {}

    void SetSize(int width, int height) override
    {
        if (W* window = Held("SetSize"))
        {
            window->SetSize(width, height);
        }
    }
    void SendMessage(TMessage* message) override
    {
        W* window = Held("SendMessage");
        if (window && message)
        {
            window->BubbleMessage(message);
            return;
        }
        delete message; // taken over, with nowhere to go
    }
    int GetHeight() override
    {
        W* window = Held("GetHeight");
        return window ? window->GetHeight() : 0;
    }
    int GetWidth() override
    {
        W* window = Held("GetWidth");
        return window ? window->GetWidth() : 0;
    }
    void SetPosition(int x, int y) override
    {
        if (W* window = Held("SetPosition"))
        {
            window->SetPosition(x, y);
        }
    }
    qlPoint GetPosition() override
    {
        W* window = Held("GetPosition");
        return window ? qlPoint(window->GetRect().left, window->GetRect().top) : qlPoint();
    }
    void RemoveChild(std::shared_ptr<qlIWindowBase> child) override
    {
        W* window = Held("RemoveChild");
        TWindow* engine = EngineWindowOf(child.get());
        if (window && engine)
        {
            window->RemoveChild(engine);
        }
        else if (window)
        {
            Log("RemoveChild: the child has no engine window");
        }
    }
    void AddChild(std::shared_ptr<qlIWindowBase> child) override
    {
        W* window = Held("AddChild");
        TWindow* engine = EngineWindowOf(child.get());
        if (window && engine)
        {
            window->AddChild(engine, true);
        }
        else if (window)
        {
            Log("AddChild: the child has no engine window");
        }
    }
    std::shared_ptr<qlCWindowKV> GetChild(const TString& name) override
    {
        W* window = Held("GetChild");
        return std::make_shared<qlCWindowKV>(window ? window->FindChild(name, -1) : nullptr);
    }
    std::shared_ptr<qlCWindowKV> GetParent() override
    {
        W* window = Held("GetParent");
        return std::make_shared<qlCWindowKV>(window ? window->GetParent() : nullptr);
    }
    TWindow* GetEngineWindow() override { return this->m_component; }

protected:
    // The held window, or null after a log line naming the operation.
    W* Held(const char* operation) const
    {
        if (!this->m_component)
        {
            Log(TString::Printf("%s: the binding holds no window", operation));
        }
        return this->m_component;
    }
};

} // namespace HV50
