// A game-state plug-in for the start-up tests. It remembers the keys it was offered and answers
// two keys through its filter: "pluginname" adds its own file name (so the chain of filters lists
// every loaded copy) and "pluginseen" adds the keys it was offered, in order.
#include "core/state/TGameStateHandler.h"

#include <dlfcn.h>

#include <string>

namespace
{

class TTestPlugin : public HV50::TGameStateHandler
{
public:
    bool OnSetState(const char* key, const char* /*value*/) override
    {
        m_seen += key;
        m_seen += ",";
        return false;
    }

    const char* FilterState(const char* key, const char* value) override
    {
        const std::string name = key;
        if (name == "pluginname")
            m_answer = std::string(value) + OwnFileName() + ";";
        else if (name == "pluginseen")
            m_answer = std::string(value) + m_seen;
        else
            return value;
        return m_answer.c_str();
    }

private:
    static std::string OwnFileName()
    {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&OwnFileName), &info) || !info.dli_fname)
            return "?";
        const std::string path = info.dli_fname;
        return path.substr(path.rfind('/') + 1);
    }

    std::string m_seen;
    std::string m_answer;
};

} // namespace

extern "C" __attribute__((visibility("default"))) HV50::TGameStateHandler* CreateHandler()
{
    return new TTestPlugin();
}

extern "C" __attribute__((visibility("default"))) void DestroyHandler(HV50::TGameStateHandler* handler)
{
    delete handler;
}
