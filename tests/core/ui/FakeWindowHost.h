/*
 * Answers the window manager's questions to its host from public fields, so a test sets a field
 * and the next call returns it. Requests that would act on the platform only leave a trace: an
 * exit code, a kept clipboard text, or an entry that Exit and OpenUrl append through the journal
 * pointer.
 */
#pragma once

#include "core/base/TRandom.h"
#include "core/base/TString.h"
#include "core/ui/TTaskList.h"
#include "core/ui/TWindowManager.h"

#include <cstdint>
#include <string>

namespace HV50
{

// The window manager's host for tests: a main task list, settable answers, a random generator
// seeded with 1, and a journal (when given) of the exits, opened addresses and clipboard texts.
class FakeWindowHost : public TWindowManager::THost
{
public:
    TTaskList& GetMainTaskList() override { return tasks; }
    bool IsDeviceValid() override { return deviceValid; }
    std::uint32_t GetTimer() override { return timer; }
    int GetMouseMode() override { return mouseMode; }
    void ServiceLoader() override {}
    // Returns to the caller, unlike a real exit, so the code after the call still runs.
    void Exit(int code) override
    {
        exitCode = code;
        Note("exit(" + std::to_string(code) + ") ");
    }
    // The key code is ignored: set keyName before each key event whose name matters.
    TString GetKeyName(int /*keyCode*/) override { return keyName; }
    bool OpenUrl(const TString& address) override
    {
        Note(std::string("open(") + address.c_str() + ") ");
        return true;
    }
    int RandRange(int a, int b) override { return RandomRange(random, a, b); }
    float RandFloat() override { return random.RandomFloat(); }
    bool StringToClipboard(const TString& text) override
    {
        clipboard = text;
        return true;
    }
    TString GetClipboardString() override { return clipboard; }
    TStringTable* GetStringTable() override { return stringTable; }
    void GetDisplayMode(int& width, int& height) override
    {
        width = displayWidth;
        height = displayHeight;
    }

    TTaskList tasks;
    bool deviceValid = false;
    std::uint32_t timer = 1234;
    int mouseMode = 0;
    TString keyName = "Left";
    int exitCode = -1;
    TRandom random = Seeded();
    TString clipboard;
    TStringTable* stringTable = nullptr;
    int displayWidth = 1024;
    int displayHeight = 768;
    // Not owned, and null drops the entries. Each entry ends in a space, so two calls give
    // "exit(0) open(x) ".
    std::string* journal = nullptr;

private:
    static TRandom Seeded()
    {
        TRandom generator;
        generator.Seed(1);
        return generator;
    }
    void Note(const std::string& text)
    {
        if (journal)
            *journal += text;
    }
};

} // namespace HV50
