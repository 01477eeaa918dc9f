#pragma once

#include "core/base/TString.h"
#include "game/framework/qlPoint.h"

#include <memory>

namespace HV50
{

class TMessage;
class TWindow;
class qlCWindowKV;

// What the game can do with any window: size, place, message and walk the window tree.
class qlIWindowBase
{
public:
    virtual void SetSize(int width, int height) = 0;
    // Takes ownership of the message.
    virtual void SendMessage(TMessage* message) = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual qlPoint GetPosition() = 0;
    virtual void RemoveChild(std::shared_ptr<qlIWindowBase> child) = 0;
    virtual void AddChild(std::shared_ptr<qlIWindowBase> child) = 0;
    // A new binding of the descendant of that name; its engine window is null when there is none.
    virtual std::shared_ptr<qlCWindowKV> GetChild(const TString& name) = 0;
    // A new binding of the parent; its engine window is null at the root.
    virtual std::shared_ptr<qlCWindowKV> GetParent() = 0;
    // The engine window the binding stands for; null for a game window, which is its own window.
    virtual TWindow* GetEngineWindow() = 0;
    virtual ~qlIWindowBase() = default;
};

} // namespace HV50
