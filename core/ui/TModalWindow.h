#pragma once

#include "core/ui/TTaskList.h"
#include "core/ui/TWindow.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace HV50
{

class TClock;
class TTask;

// A window that takes the input while it is the top of the window manager's modal stack. It
// owns one layer's task list and clock (paused while another layer lies above it), the windows
// that track the pointer, the opaque descendants that cover it and the child that gets the
// keyboard focus when the layer does.
class TModalWindow : public TWindow
{
public:
    TModalWindow();
    // Posts a modal-closed message named with the id text, which scripts wait for.
    ~TModalWindow() override;

    static const void* ClassId();
    const char* GetClassName() const override { return "TModalWindow"; }
    bool IsKindOf(const void* classId) const override;

    // Starts the clock.
    bool OnAttached() override;
    // Grows to hold the children first.
    void PostChildrenInit(const TWindowStyle& style) override;
    // A close message with a name pops the modal windows down to the one it names; a message
    // named "http=" followed by an address opens it in the browser.
    bool OnMessage(TMessage* message) override;
    // Gives the focus child the focus when it does not have it yet.
    bool OnMouseDown(const TPoint& point) override;
    // Enter presses the default button, Escape the cancel button; without one (or when the
    // button does not take it) a default-action message bubbles from the focus window. Both keys
    // always count as handled.
    bool OnChar(const TString& character) override;
    // A key with its modifiers that names a hotkey presses the hotkey's button and drops the
    // character of the same key press.
    bool OnKeyDown(int key, int modifiers) override;
    // Passes the focus on to the focus child.
    void OnSetFocus(TWindow* previous) override;
    // An empty button name removes the key. The keys are on the scripts' memory account: a
    // script's key past the budget is not set.
    virtual void SetHotkey(const TString& keyName, const TString& buttonName);

    // The stored form of a key name: "shift-", "ctrl-", "alt-" in that order, then the key (one
    // character upper-cased); an "@" name keeps only the "@" and the key.
    static TString NormaliseHotkey(const TString& name);
    // Presses the button of that name inside this window; logs when there is none.
    void PressHotkeyButton(const TString& buttonName);

    // The focus child; when this window holds the focus now, the focus moves there at once.
    void SetDefaultFocus(TWindow* window);
    TWindow* GetDefaultFocus() const { return m_focusChild; }

    // Windows that get the pointer events first, in the order they were added.
    void Track(TWindow* window);
    void Untrack(TWindow* window);
    bool IsTracked(const TWindow* window) const;
    bool HasTracked() const { return !m_tracked.empty(); }
    const std::vector<TWindow*>& GetTracked() const { return m_tracked; }
    // Set whenever a window leaves the tracked list; the pointer routing reads and clears it.
    bool IsTrackedListChanged() const { return m_trackedChanged; }
    void ClearTrackedListChanged() { m_trackedChanged = false; }

    // Keeps the set of opaque descendants covering this window; the opaque flag of this window
    // says whether the set is empty.
    void SetInside(TWindow* window, bool covers);

    void AddTask(TTask* task) { m_tasks.Add(task); }
    void RunTasks(int pass) { m_tasks.Run(pass); }
    void DeleteAllTasks() { m_tasks.DeleteAll(); }
    TTaskList& GetTaskList() { return m_tasks; }
    const std::shared_ptr<TClock>& GetClock() const { return m_clock; }

private:
    std::vector<TWindow*> m_tracked;
    bool m_trackedChanged = false;
    TTaskList m_tasks;
    TWindow* m_focusChild = nullptr;
    std::set<TWindow*> m_covering;
    std::shared_ptr<TClock> m_clock;
    std::map<TString, TString> m_hotkeys;
    TScriptHeldBytes m_hotkeysHeld;
};

} // namespace HV50
