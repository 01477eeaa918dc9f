/*
 * Checks the owner of a dynamically loaded library: opening, looking up exports, unloading,
 * keeping, moving and failing. The tests ask the dynamic loader itself whether a library is still
 * held, instead of relying on what the owner reports. They share one sample library, so each test
 * that opens it must leave it unloaded for the others.
 */
#include "compat/SharedLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace HV50
{
namespace
{

using AnswerFunction = int (*)();

// Whether the dynamic loader holds the library now, asked without loading it.
bool IsLoaded(const char* path)
{
    // With RTLD_NOLOAD a handle comes back only if the library is already loaded. That handle
    // counts as one more reference, so it is closed again; otherwise the question itself would
    // keep the library loaded.
    void* module = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

TEST(SharedLibraryTest, BindsExportsAndUnloadsWhenItGoes)
{
    {
        SharedLibrary library;
        ASSERT_TRUE(library.Open(HV50_SAMPLE_LIBRARY)) << library.Error();
        EXPECT_TRUE(library.IsOpen());
        EXPECT_TRUE(library.Error().empty());
        EXPECT_TRUE(IsLoaded(HV50_SAMPLE_LIBRARY));

        AnswerFunction answer = nullptr;
        ASSERT_TRUE(library.Bind("SampleLibrary_Answer", answer));
        EXPECT_EQ(answer(), 42);

        // Starts as something other than null, to show that a failed Bind overwrites it with null.
        AnswerFunction absent = reinterpret_cast<AnswerFunction>(1);
        EXPECT_FALSE(library.Bind("SampleLibrary_Absent", absent));
        EXPECT_EQ(absent, nullptr);
        EXPECT_EQ(library.Symbol("SampleLibrary_Absent"), nullptr);

        // Its exports resolve nobody else's references.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, "SampleLibrary_Answer"), nullptr);
    }
    // Checked after the inner scope, as the destructor does the unloading.
    EXPECT_FALSE(IsLoaded(HV50_SAMPLE_LIBRARY));
}

TEST(SharedLibraryTest, KeptLibraryStaysLoaded)
{
    // A copy of its own, so that the other cases still see the sample come and go.
    const std::string kept = testing::TempDir() + "kept_sample_library.so";
    std::filesystem::copy_file(HV50_SAMPLE_LIBRARY, kept, std::filesystem::copy_options::overwrite_existing);
    void* answer = nullptr;
    {
        SharedLibrary library;
        ASSERT_TRUE(library.Open(kept)) << library.Error();
        // Looked up before Keep, since the object is no longer open afterwards.
        answer = library.Symbol("SampleLibrary_Answer");
        library.Keep();
        EXPECT_FALSE(library.IsOpen());
    }
    // The owner is gone as well by now, so the code is still there only because Keep gave it up
    // without unloading.
    ASSERT_TRUE(IsLoaded(kept.c_str()));
    EXPECT_EQ(reinterpret_cast<AnswerFunction>(answer)(), 42);
}

TEST(SharedLibraryTest, MovedLibraryKeepsOneOwner)
{
    SharedLibrary first;
    ASSERT_TRUE(first.Open(HV50_SAMPLE_LIBRARY)) << first.Error();
    SharedLibrary second = std::move(first);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(first.Symbol("SampleLibrary_Answer"), nullptr);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_NE(second.Symbol("SampleLibrary_Answer"), nullptr);

    SharedLibrary third;
    third = std::move(second);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_NE(third.Symbol("SampleLibrary_Answer"), nullptr);
    // Assigning an empty owner unloads what the target held. The two moved-from objects are still
    // alive here, so a reference left in either would keep the library loaded.
    third = SharedLibrary();
    EXPECT_FALSE(IsLoaded(HV50_SAMPLE_LIBRARY));
}

// A library that cannot load, whether absent or calling what nothing defines, says why; the
// unresolved call fails at loading, not when it is first made.
TEST(SharedLibraryTest, LibraryThatDoesNotLoadTellsWhy)
{
    struct Case
    {
        const char* path;
        const char* reason;
    };
    // The reason must name the culprit: the file itself when it is absent, the undefined function
    // when the file exists but cannot be linked.
    const Case cases[] = {
        {"/nonexistent/folder/libabsent.so", "libabsent.so"},
        {HV50_SAMPLE_LIBRARY_UNRESOLVED, "SampleLibrary_Missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        SharedLibrary library;
        EXPECT_FALSE(library.Open(c.path));
        EXPECT_FALSE(library.IsOpen());
        EXPECT_NE(library.Error().find(c.reason), std::string::npos) << library.Error();
        EXPECT_EQ(library.Symbol("SampleLibrary_Answer"), nullptr);
        EXPECT_FALSE(IsLoaded(c.path));
    }
}

TEST(SharedLibraryTest, OpeningAnotherUnloadsTheFirst)
{
    SharedLibrary library;
    ASSERT_TRUE(library.Open(HV50_SAMPLE_LIBRARY)) << library.Error();
    // The second Open fails, yet the first library is let go all the same; a failed Open does not
    // fall back to what was open before.
    EXPECT_FALSE(library.Open("/nonexistent/folder/libabsent.so"));
    EXPECT_FALSE(IsLoaded(HV50_SAMPLE_LIBRARY));
}

} // namespace
} // namespace HV50
