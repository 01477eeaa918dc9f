#pragma once

#include "core/ui/TMessage.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "tests/core/ui/PixelTexture.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// A window that notes the messages offered to it (handling none) and the characters it gets,
// taking the printable ones. It is not focusable, so that a click on a child that does not take
// it falls through to the windows below; tests give it the focus directly.
class RecorderWindow : public TWindow
{
public:
    bool OnMessage(TMessage* message) override
    {
        notes.push_back(std::to_string(message->GetType()) + ":" + message->GetName().c_str());
        return false;
    }
    bool OnChar(const TString& character) override
    {
        characters += character.c_str();
        return !character.IsEmpty() && character.CharAt(0) >= 32;
    }
    std::vector<std::string> notes;
    std::string characters;
};

// Notes every message without a sender, handling none.
class NotingListener : public TWindowManager::TMessageListener
{
public:
    explicit NotingListener(std::vector<std::string>& notes) : m_notes(notes) {}
    bool OnMessage(TMessage* message) override
    {
        m_notes.push_back(std::to_string(message->GetType()) + ":" + message->GetName().c_str());
        return false;
    }

private:
    std::vector<std::string>& m_notes;
};

// The window-script fixture with pictures registered by name, a recorder window as the parent
// that dialog windows are made in, and a journal of the messages without a sender.
class WidgetTest : public WindowScriptTest
{
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        m_windows->AddMessageListener(new NotingListener(m_unsent));
        m_host.journal = &m_journal;
    }
    std::shared_ptr<PixelTexture> Picture(const char* name, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t fill = 0xff808080)
    {
        auto picture = std::make_shared<PixelTexture>(width, height, fill);
        m_pictures.push_back(picture);
        m_manager->AddAsset(name, picture, false);
        return picture;
    }
    // Pushes a dialog and a recorder inside it; the script's windows are made in the recorder.
    RecorderWindow* OpenDialog(const std::string& windows)
    {
        EXPECT_TRUE(Run("dialogId = PushModal('dialog')"));
        m_dialog = m_windows->GetTopModal();
        auto* recorder = new RecorderWindow();
        recorder->SetName("recorder");
        recorder->SetSize(1024, 768);
        m_dialog->AddChild(recorder, true);
        m_script->PushParent(recorder);
        EXPECT_TRUE(Run("MakeDialog{" + windows + "}"));
        m_script->PopWindow();
        return recorder;
    }
    template <class TClass> TClass* Get(const char* name)
    {
        TWindow* window = m_windows->GetTopModal()->FindChild(name, -1);
        return dynamic_cast<TClass*>(window);
    }
    void Event(std::int32_t type, std::int32_t code, int x = 0, int y = 0, std::int32_t modifiers = 0)
    {
        TInputEvent event;
        event.type = type;
        event.code = code;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        m_windows->HandleEvent(event);
    }
    void Type(const std::string& text)
    {
        for (const char c : text)
            Event(TInputEvent::kCharacter, static_cast<unsigned char>(c));
    }

    std::vector<std::shared_ptr<PixelTexture>> m_pictures;
    std::vector<std::string> m_unsent;
    std::string m_journal;
    TModalWindow* m_dialog = nullptr;
};

} // namespace HV50
