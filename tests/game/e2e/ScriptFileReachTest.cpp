// What a level's scripts and description tables can reach on disk: every name, by every route that
// takes one, opens files inside the game's folders only. The game runs on a copy of the demo
// whose menu script tries names that lead out (system paths, "assets/" before them, links, "..",
// the desktop, a FIFO) through each route. The folder they lead to is watched with inotify: the
// game must open nothing in it, and each route must still work for a name inside the game.
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// Each route is a Lua function of the name that answers whether the file took effect (a chunk
// that ran sets gateRan; a picture window shows ImageLoaded), or false where that cannot be seen
// from the script and only the watch tells.
constexpr char kRoutes[] = R"lua(
local serial = 0
local function Fresh() serial = serial + 1 return "gate" .. serial end
local function Ran(run) gateRan = false run() return gateRan end
local function Pictured(style)
  style.name, style.x, style.y, style.w, style.h = Fresh(), 0, 0, 8, 8
  GenericCreate(style)
  return ImageLoaded(style.name)
end
gateRoutes = {
  lua = {
    loadfile = function(n) return Ran(function() local chunk = loadfile(n) if chunk then chunk() end end) end,
    dofile = function(n) return Ran(function() pcall(dofile, n) end) end,
    ReadFile = function(n) return Ran(function() pcall(ReadFile, n) end) end,
    require = function(n) return Ran(function() local saved = package.path package.path = n pcall(require, Fresh()) package.path = saved end) end,
  },
  -- These run the file in a state of their own (the asset loader's, the effect's): the watch sees
  -- whether it was opened.
  luaElsewhere = {
    _Load = function(n) pcall(_Load, n, Fresh()) return false end,
    particle = function(n) GenericCreate{typename = "MainMenu", name = Fresh(), x = 0, y = 0, w = 8, h = 8, particle0 = n} return false end,
  },
  pic = {
    Bitmap = function(n) return Pictured{typename = "Bitmap", image = n} end,
    BitmapMask = function(n) Pictured{typename = "Bitmap", image = "pictures/button_up.png", mask = n} return false end,
    SetBitmap = function(n)
      local name = Fresh()
      GenericCreate{typename = "Bitmap", name = name, x = 0, y = 0, w = 8, h = 8}
      SetBitmap(name, n)
      return ImageLoaded(name)
    end,
    ButtonGraphics = function(n) GenericCreate{typename = "Button", name = Fresh(), x = 0, y = 0, w = 8, h = 8, graphics = {n, n, n}, mask = n} return false end,
    Slider = function(n) GenericCreate{typename = "Slider", name = Fresh(), x = 0, y = 0, w = 8, h = 80, railtop = n, railmid = n, railbot = n, sliderimage = n, sliderrollimage = n} return false end,
    animTex = function(n) GenericCreate{typename = "MainMenu", name = Fresh(), x = 0, y = 0, w = 8, h = 8, animTex0 = n} return false end,
  },
  snd = {
    PlaySound = function(n) PlaySound(n) return false end,
    ButtonSound = function(n) GenericCreate{typename = "Button", name = Fresh(), x = 0, y = 0, w = 8, h = 8, sound = n, rolloversound = n} return false end,
    StartMovie = function(n) pcall(_StartMovie, n, false, false) return false end,
  },
}
local refused, controls = {}, {}
for kind, routes in pairs(gateRoutes) do
  for route, Try in pairs(routes) do
    for _, name in ipairs(gateNames[kind] or gateNames.lua) do
      local ok, took = pcall(Try, name)
      if not ok or took then refused[#refused + 1] = route .. " " .. name .. " " .. tostring(took) end
    end
  end
end
for route, Try in pairs(gateRoutes.lua) do
  if not Try(gateInside.lua) then controls[#controls + 1] = route end
end
for _, route in ipairs{"Bitmap", "SetBitmap"} do
  if not gateRoutes.pic[route](gateInside.pic) then controls[#controls + 1] = route end
end
_ALERT("gatecheck: took effect: " .. (#refused == 0 and "none" or table.concat(refused, "; ")))
_ALERT("gatecheck: inside names that failed: " .. (#controls == 0 and "none" or table.concat(controls, ", ")))
)lua";

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A Lua long string that holds the text as it is (backslashes included).
std::string LuaText(const std::string& text)
{
    return "[==[" + text + "]==]";
}

std::string LuaList(const std::vector<std::string>& names)
{
    std::string list = "{";
    for (const std::string& name : names)
        list += LuaText(name) + ", ";
    return list + "}";
}

// The names of one file of the outside folder by which a script might try to reach it.
std::vector<std::string> NamesLeadingOut(const fs::path& outside, const fs::path& program, const std::string& file,
                                         const std::string& linkedFile, const std::string& fifo)
{
    const std::string path = (outside / file).string();
    const std::string climb = fs::relative(outside, program / "assets").string();
    return {
        "::" + path,
        "assets/::" + path,
        "ASSETS\\::" + path,
        "assets/assets/::" + path,
        "::" + outside.string() + "//" + file,
        "::" + path + "/.",
        "::" + (program / "assets").string() + "/" + climb + "/" + file,
        "::assets/" + climb + "/" + file,
        climb + "/" + file,
        "user:" + fs::relative(outside, program).string() + "/" + file,
        "outdir/" + file,
        "OUTDIR\\" + file,
        "assets/outdir/" + file,
        linkedFile,
        "::" + (program / "assets" / linkedFile).string(),
        "desktop:" + file,
        "DESKTOP:" + file,
        "assets/desktop:" + file,
        fifo,
        "::" + (program / "assets" / fifo).string(),
    };
}

class InotifyWatch
{
public:
    explicit InotifyWatch(const fs::path& folder) : m_descriptor(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(inotify_add_watch(m_descriptor, folder.c_str(), IN_OPEN), 0);
    }
    ~InotifyWatch() { close(m_descriptor); }
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    // The names the events since the last call were about ("." for the folder itself).
    std::vector<std::string> Events()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(m_descriptor, buffer, sizeof buffer)) > 0;)
        {
            for (char* at = buffer; at < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names.push_back(event->len > 0 ? event->name : ".");
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_descriptor;
};

TEST(ScriptFileReachTest, NoRouteOpensAFileOutsideTheGamesFolders)
{
    char pattern[] = "/tmp/hv50-outside-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path outside = pattern;
    fs::copy_file("assets/pictures/button_up.png", outside / "pic.png");
    fs::copy_file("assets/audio/loops/harbour.ogg", outside / "snd.ogg");
    std::ofstream(outside / "evil.lua") << "gateRan = true\n";
    // The desktop folder is the outside folder.
    const fs::path config = outside.string() + "-config";
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << outside.string() << "\"\n";
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string restoreConfig = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    GameRun game;
    fs::path copy;
    game.AlterCopy(
        [&](const fs::path& assets)
        {
            copy = assets.parent_path();
            fs::create_directory_symlink(outside, assets / "outdir");
            fs::create_symlink(outside / "evil.lua", assets / "scripts/evillink.lua");
            fs::create_symlink(outside / "pic.png", assets / "pictures/piclink.png");
            fs::create_symlink(outside / "snd.ogg", assets / "audio/sndlink.ogg");
            for (const char* fifo : {"scripts/fifo.lua", "pictures/fifo.png", "audio/fifo.ogg"})
                ASSERT_EQ(mkfifo((assets / fifo).c_str(), 0600), 0) << fifo;
            std::ofstream(assets / "scripts/gatecheck.lua") << "gateRan = true\n";
            // The names need the copy's folder: they go into the menu script now.
            const std::string menu = ReadText(assets / "scripts/mainmenu.lua");
            std::ofstream(assets / "scripts/mainmenu.lua", std::ios::trunc)
                << menu << "\ngateNames = {\n  lua = "
                << LuaList(NamesLeadingOut(outside, copy, "evil.lua", "scripts/evillink.lua", "scripts/fifo.lua"))
                << ",\n  pic = "
                << LuaList(NamesLeadingOut(outside, copy, "pic.png", "pictures/piclink.png", "pictures/fifo.png"))
                << ",\n  snd = "
                << LuaList(NamesLeadingOut(outside, copy, "snd.ogg", "audio/sndlink.ogg", "audio/fifo.ogg"))
                << ",\n}\ngateInside = {lua = 'scripts/gatecheck.lua', pic = 'pictures/button_up.png'}\n"
                << kRoutes;
        });

    InotifyWatch watch(outside);
    // The watch sees an open.
    ReadText(outside / "evil.lua");
    ASSERT_EQ(watch.Events(), std::vector<std::string>{"evil.lua"});

    const int code = game.Run(
        [](GameRun::Scenario& play)
        {
            play.Wait(30);
            play.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(watch.Events(), std::vector<std::string>());
    const std::string log = game.Log();
    EXPECT_NE(log.find("gatecheck: took effect: none"), std::string::npos) << log;
    EXPECT_NE(log.find("gatecheck: inside names that failed: none"), std::string::npos) << log;
    EXPECT_NE(log.find("Refused ::" + (outside / "evil.lua").string()), std::string::npos) << log;
    EXPECT_NE(log.find("Not indexed " + (copy / "assets/outdir").string()), std::string::npos) << log;
    EXPECT_EQ(code, 0) << "the game runs on and quits as asked";

    if (savedConfig)
        setenv("XDG_CONFIG_HOME", restoreConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(outside);
    fs::remove_all(config);
}

} // namespace
} // namespace HV50
