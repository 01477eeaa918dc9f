/*
 * Provides a window for tests that notes each event it gets and returns an answer the test has
 * chosen. The handlers write to public fields, which a test reads afterwards, and keepRunning,
 * handleClicks and handleMessages are set beforehand to steer the results. Init copies the
 * window's geometry and two style values, so a test can see what was already in place when it ran.
 */
#pragma once

#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIWindowStyle.h"

#include <string>
#include <vector>

namespace HV50
{

// A game window that records what reaches its handlers and answers as told.
class ProbeWindow : public qlCWindowKV
{
public:
    static TWindow* Create() { return new ProbeWindow(); }
    // The address of Create serves as the class id: it is unique to this class and needs no
    // registration.
    static const void* ClassId() { return reinterpret_cast<const void*>(&ProbeWindow::Create); }
    const char* GetClassName() const override { return "ProbeWindow"; }
    using qlCWindowKV::Init;
    using qlCWindowKV::OnKeyDown;
    using qlCWindowKV::OnMessage;
    using qlCWindowKV::OnMouseDown;

    bool IsKindOf(const void* classId) const override
    {
        // Falls back to the base class, so the probe also passes as each kind its base accepts.
        return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
    }

    void Init(qlIWindowStyle* style) override
    {
        initName = GetName().c_str();
        initPosition = GetPosition();
        initWidth = GetWidth();
        initHeight = GetHeight();
        initSpeed = style->GetInt("speed");
        // Copies the characters into a std::string, so the field does not depend on the style
        // after Init returns.
        initTitle = style->GetString("title").c_str();
    }
    bool Update() override
    {
        ++updates;
        return keepRunning;
    }
    bool OnMouseDown(qlPoint* point) override
    {
        clicks.push_back(*point);
        return handleClicks;
    }
    bool OnKeyDown(int key) override
    {
        keys.push_back(key);
        return true;
    }
    bool OnKeyUp(int key) override
    {
        // Releases go into the same list as presses with the sign turned, which keeps their order:
        // pressing and releasing key 65 gives 65, -65.
        keys.push_back(-key);
        return true;
    }
    bool OnChar(const TString& character) override
    {
        characters += character.c_str();
        return true;
    }
    bool OnMessage(std::shared_ptr<qlCMessageKV> message) override
    {
        messages.push_back(message->GetName().c_str());
        return handleMessages;
    }
    void OnFocusGained() override { ++focusGained; }

    std::string initName;
    qlPoint initPosition;
    // The -1 here and below means Init has not run, which sets it apart from a real value of 0.
    int initWidth = -1;
    int initHeight = -1;
    int initSpeed = -1;
    std::string initTitle;
    int updates = 0;
    bool keepRunning = true;
    std::vector<qlPoint> clicks;
    bool handleClicks = false;
    std::vector<int> keys;
    std::string characters;
    std::vector<std::string> messages;
    bool handleMessages = false;
    int focusGained = 0;
};

} // namespace HV50
