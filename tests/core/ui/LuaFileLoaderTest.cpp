/*
 * Runs scripts through dofile, loadfile, require, load and loadstring, and through the script
 * object's own calls, and compares results and error texts exactly where the wording matters. The
 * tests place sources in loose assets, archives, memory files, the user and common folders and
 * system paths, then evaluate an expression against them. Missing files, compiled code and
 * oversized sources each have their own message, which must not depend on the loader used. Memory
 * files are registered outside the fixture, so a test that adds one removes it again at its end.
 */
#include "core/ui/LuaFileLoader.h"

#include "core/files/TFileIndex.h"
#include "tests/core/ui/ScriptTestSupport.h"
#include "tools/kvppack/TArchiveWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

using LuaFileLoaderTest = OneScriptTest;

TEST_F(LuaFileLoaderTest, DofileRunsSourceFilesFromEveryKindOfStorage)
{
    TArchiveWriter archive;
    // The name inside the archive is the whole name a script uses; the archive's own name does not
    // appear in the dofile call.
    archive.AddFile("packed/a.lua", "return 'archive'");
    const std::string memory = "return 'memory'";
    RegisterMemoryFile("memory.lua", memory.data(), memory.size());
    Assets({{"loose.lua", "return 'loose'"},
            {"hash.lua", "#!/usr/bin/lua\nreturn 'after hash'"},
            {"data.kvp", *archive.Build()}});

    struct Case
    {
        const char* file;
        const char* result;
    };
    const Case cases[] = {
        {"loose.lua", "loose"},      {"LOOSE.LUA", "loose"}, // the index ignores letter case
        {"packed/a.lua", "archive"}, {"memory.lua", "memory"}, {"hash.lua", "after hash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("dofile('") + c.file + "')"), c.result) << c.file;
    // A null pointer with size 0 takes the entry out again, before the local string it was
    // registered from goes out of scope.
    RegisterMemoryFile("memory.lua", nullptr, 0);
}

// A system path outside the program folder fails as a missing file does, for every loader: a
// script learns nothing of files elsewhere.
TEST_F(LuaFileLoaderTest, SystemPathsOutsideTheProgramFolderFailAsMissingFiles)
{
    // A second temporary folder, so that its files lie outside the one that holds the program
    // folder.
    const TemporaryFolder elsewhere;
    const std::string outside = "::" + elsewhere.Write("outside.lua", "return 'outside'");
    const std::string missing = "::" + elsewhere / "missing.lua";
    // The counterpart that must load: it shows that the place of the file decides, not the "::"
    // form of its name.
    const std::string inside = "::" + m_folder.Write("program/inside.lua", "return 'inside'");
    EXPECT_EQ(Eval("dofile('" + inside + "')"), "inside");
    const auto openError = [](const std::string& name) { return "cannot open " + name + ": not found"; };
    for (const std::string& name : {outside, missing})
    {
        // loadfile returns nil and the message while dofile raises it; under pcall the message is
        // the second value in both cases. The existing and the missing file must give the same
        // text.
        EXPECT_EQ(Eval("select(2, loadfile('" + name + "'))"), openError(name));
        EXPECT_EQ(Eval("select(2, pcall(dofile, '" + name + "'))"), openError(name));
    }
    const std::string folder = "::" + elsewhere.Path().string() + "/";
    // Points package.path at the outside folder and returns the error text of require, which lists
    // the places searched.
    const auto requireError = [&](const char* module)
    {
        return Eval("select(2, pcall(function() package.path = '" + folder + "?.lua' return require('" +
                    module + "') end))");
    };
    const std::string refused = requireError("outside");
    EXPECT_NE(refused.find("no file '" + folder + "outside.lua'"), std::string::npos) << refused;
    std::string asMissing = requireError("missing");
    // Puts the existing module's name in place of the missing one, so that the two messages can be
    // compared whole. Both names have 7 letters, and the new one does not contain "missing", so
    // the search moves on and ends.
    for (size_t at = asMissing.find("missing"); at != std::string::npos; at = asMissing.find("missing", at))
        asMissing.replace(at, 7, "outside");
    EXPECT_EQ(refused, asMissing);
}

TEST_F(LuaFileLoaderTest, LineNumbersCountASkippedFirstLine)
{
    Assets({{"hash.lua", "#!/usr/bin/lua\n\nerror('here')\n"}, {"plain.lua", "\nerror('here')\n"}});
    EXPECT_EQ(Eval("select(2, pcall(dofile, 'hash.lua'))"), "hash.lua:3: here");
    EXPECT_EQ(Eval("select(2, pcall(dofile, 'plain.lua'))"), "plain.lua:2: here");
}

TEST_F(LuaFileLoaderTest, LoadfileReportsFailuresAsValues)
{
    // Covers a syntax error, a file without any bytes and a skipped first line that has no line
    // feed after it.
    Assets({{"broken.lua", "return +"}, {"empty.lua", ""}, {"onlyhash.lua", "#!/usr/bin/lua"}});
    EXPECT_EQ(Eval("select(2, loadfile('missing.lua'))"), "cannot open missing.lua: not found");
    // Stock Lua reads standard input when loadfile gets no name; here it must fail with a message
    // instead.
    EXPECT_EQ(Eval("select(2, loadfile())"), "can't open NULL filename");
    // Only the file and line are matched, since the rest of the message is the parser's own
    // wording.
    EXPECT_EQ(Eval("select(2, loadfile('broken.lua')):match('^broken.lua:1:') ~= nil"), "true");
    // An empty source is a valid chunk that returns nothing, so the count of its results is 0.
    EXPECT_EQ(Eval("select('#', loadfile('empty.lua')())"), "0");
    EXPECT_EQ(Eval("select('#', loadfile('onlyhash.lua')())"), "0");
    EXPECT_EQ(Eval("select(2, pcall(dofile, 'missing.lua'))"), "cannot open missing.lua: not found");
}

TEST_F(LuaFileLoaderTest, RequireSearchesThePackagePathThroughTheFileLayer)
{
    TArchiveWriter archive;
    // require passes the module name to the file as "...", so the returned table shows which name
    // it was loaded under.
    archive.AddFile("scripts/tools/strings.lua", "return { name = ... }");
    Assets({{"libs.kvp", *archive.Build()}, {"bad.lua", "return +"}});

    // The dot becomes a folder separator, and the template "scripts/?.lua" then leads to the file
    // in the archive.
    EXPECT_EQ(Eval("require('tools.strings').name"), "tools.strings");
    // The second require must hand back the stored table; a file run again would make a new one
    // and the comparison would fail.
    EXPECT_EQ(Eval("require('tools.strings') == package.loaded['tools.strings']"), "true");
    // The message lists each place in the order searched, so this also fixes the templates of
    // package.path and their order.
    EXPECT_EQ(Eval("select(2, pcall(require, 'nothing'))"),
              "module 'nothing' not found:\n\tno field package.preload['nothing']"
              "\n\tno file 'nothing.lua'\n\tno file 'scripts/nothing.lua'"
              "\n\tno file '../nothing.lua'\n\tno file '../../nothing.lua'");
    // The dots in the pattern stand for the quotes and other punctuation of the message, which
    // would otherwise need escaping here.
    EXPECT_EQ(Eval("select(2, pcall(require, 'bad')):match('^error loading module .bad. from file "
                   ".bad.lua.') ~= nil"),
              "true");
    // Native libraries never load from the package paths.
    EXPECT_EQ(Eval("#package.loaders .. tostring(package.loadlib)"), "2nil");
}

TEST_F(LuaFileLoaderTest, ACoroutineMayYieldInsideAFileRunByDofile)
{
    // The yield passes out through dofile. The first resume returns 'waiting'; the second makes
    // 'x' the result of the yield inside the file, which then runs on to its return.
    Assets({{"waits.lua", "local got = coroutine.yield('waiting') return 'resumed with ' .. got"}});
    EXPECT_EQ(Eval("(function()"
                   "  local co = coroutine.create(function() return dofile('waits.lua') end)"
                   "  local _, first = coroutine.resume(co)"
                   "  local _, second = coroutine.resume(co, 'x')"
                   "  return first .. ', ' .. second "
                   "end)()"),
              "waiting, resumed with x");
}

// LuaJIT does not check compiled code: no loader takes it, from any storage or string.
TEST_F(LuaFileLoaderTest, CompiledCodeIsRefusedByEveryLoader)
{
    const std::string compiled = Compile("return 'compiled'", false);
    TArchiveWriter archive;
    archive.AddFile("packed/b.lua", compiled);
    RegisterMemoryFile("memory.lua", compiled.data(), compiled.size());
    // hashcompiled.lua hides the compiled code behind a first line that loaders skip, so looking
    // only at the first byte of the file would miss it.
    Assets({{"asset.lua", compiled},
            {"hashcompiled.lua", "#!/usr/bin/lua\n" + compiled},
            {"data.kvp", *archive.Build()}});
    m_folder.Write("user/save.lua", compiled);
    m_folder.Write("user/hashed.lua", "#!/usr/bin/lua\n" + compiled);
    // A source file in the same folder as the compiled ones, to show that the content is refused
    // and not the folder.
    m_folder.Write("user/source.lua", "return 'source'");
    m_folder.Write("common/shared.lua", compiled);
    // This lies under m_folder, unlike the second folder in the system path test, so it is opened
    // and refused for its content and not reported as missing.
    const std::string outside = "::" + m_folder.Write("elsewhere/outside.lua", compiled);

    struct Case
    {
        std::string expression;
        std::string result;
    };
    // The message repeats the name just as the script wrote it, including "USER:" or a leading
    // "assets/".
    const auto refused = [](const std::string& name)
    { return "cannot load " + name + ": compiled code is refused, scripts load as text"; };
    // The rows cover storage kinds, spellings of the user prefix and the string loaders. Asking
    // for mode 'b' does not let a dump in, nor does delivering it through a reader function. A
    // chunk name beginning with "=" appears in messages without that sign.
    const Case cases[] = {
        {"dofile('user:source.lua')", "source"},
        {"select(2, loadfile('asset.lua'))", refused("asset.lua")},
        {"select(2, pcall(dofile, 'asset.lua'))", refused("asset.lua")},
        {"select(2, loadfile('packed/b.lua'))", refused("packed/b.lua")},
        {"select(2, loadfile('memory.lua'))", refused("memory.lua")},
        {"select(2, loadfile('hashcompiled.lua'))", refused("hashcompiled.lua")},
        {"select(2, loadfile('user:save.lua'))", refused("user:save.lua")},
        {"select(2, loadfile('USER:save.lua'))", refused("USER:save.lua")},
        {"select(2, loadfile('assets/user:save.lua'))", refused("assets/user:save.lua")},
        {"select(2, loadfile('user:hashed.lua'))", refused("user:hashed.lua")},
        {"select(2, loadfile('common:shared.lua'))", "cannot open common:shared.lua: not found"}, // no script's to read
        {"select(2, loadfile('" + outside + "'))", refused(outside)},
        {"select(2, pcall(function() package.path = 'user:?.lua' return require('save') end))",
         "error loading module 'save' from file 'user:save.lua':\n\t" + refused("user:save.lua")},
        // Strings come from anywhere: load and loadstring take them as source only, too.
        {"loadstring('return 1 + 1')()", "2"},
        {"load('return ...', 'args', 't', {})(5)", "5"},
        {"select(2, loadstring(string.dump(function() return 1 end), '=dumped'))", refused("dumped")},
        {"load(string.dump(function() return 1 end), 'dumped', 'b')", "nil"},
        {"load(coroutine.wrap(function() coroutine.yield(string.dump(function() return 1 end)) end))", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    // A refusal goes to the log as well as to the calling script.
    EXPECT_TRUE(Logged("Refused user:save.lua: compiled Lua code is never loaded, only source text"));
    // The script object's own calls report a refusal by returning false, and the reason is found
    // in the log.
    EXPECT_FALSE(m_script->RunScriptFile("asset.lua"));
    EXPECT_TRUE(Logged("cannot load asset.lua: compiled code is refused")) << LogText();
    // The text starts with LuaJIT's bytecode signature but goes on as ordinary characters, so the
    // opening bytes alone must be enough for the refusal.
    EXPECT_FALSE(m_script->DoLuaString("\x1bLJ\x02\x0areturn 1"));
    EXPECT_TRUE(Logged("Refused a text chunk: compiled Lua code is never loaded")) << LogText();
    RegisterMemoryFile("memory.lua", nullptr, 0);
}

// A source past the bound is refused from its first bytes past it, however large the file says
// it is; one at the bound loads.
TEST_F(LuaFileLoaderTest, SourcesPastTheSizeBoundAreRefusedUnread)
{
    // The 11 bytes taken off are the 2 of "--" and the 9 of the line feed and "return 1", which
    // makes the source exactly as long as the bound.
    const std::string atBound = "--" + std::string(MaxScriptSourceBytes - 11, 'x') + "\nreturn 1";
    ASSERT_EQ(atBound.size(), MaxScriptSourceBytes);
    // past.lua is longer by a single space, so the two files test both sides of the bound.
    // sparse.lua starts as a bare comment mark and is grown below.
    Assets({{"atbound.lua", atBound}, {"past.lua", atBound + " "}, {"sparse.lua", "--"}});
    // A sparse file of one comment, 10 GiB long and a few KB on disk.
    std::filesystem::resize_file(m_folder / "assets/sparse.lua", std::uintmax_t{10} << 30);
    // Kept as a global so that the expressions below can name the long source without containing
    // it.
    m_script->SetGlobalString("atBound", atBound.c_str());

    const auto refused = [](const std::string& name)
    {
        return "cannot load " + name + ": the source is larger than " + std::to_string(MaxScriptSourceBytes) +
               " bytes";
    };
    struct Case
    {
        std::string expression;
        std::string result;
    };
    // The bound applies to the sum of the pieces a reader function delivers: the first piece fills
    // it exactly and the single space after it goes past.
    const Case cases[] = {
        {"dofile('atbound.lua')", "1"},
        {"select(2, loadfile('past.lua'))", refused("past.lua")},
        {"select(2, loadfile('sparse.lua'))", refused("sparse.lua")},
        {"loadstring(atBound)()", "1"},
        {"select(2, loadstring(atBound .. ' ', '=long'))", refused("long")},
        {"select(2, load(coroutine.wrap(function() coroutine.yield(atBound) coroutine.yield(' ') end), "
         "'=pieces'))",
         refused("pieces")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression.substr(0, 80);
    EXPECT_FALSE(m_script->RunScriptFile("sparse.lua"));
    // The same bound holds for text handed over from C++: at the limit it runs, and one byte more
    // is refused.
    EXPECT_TRUE(m_script->DoLuaString(atBound.c_str()));
    EXPECT_FALSE(m_script->DoLuaString((atBound + " ").c_str()));
    EXPECT_TRUE(Logged("Refused a text chunk: a script source of more than")) << LogText().substr(0, 2000);
    EXPECT_TRUE(Logged("Refused sparse.lua: a script source of more than")) << LogText().substr(0, 2000);
}

} // namespace
} // namespace HV50
