#include "platform/DynamicLibrary.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using AnswerFunction = int (*)();

int CallAnswer(const platform::DynamicLibrary& library)
{
    const auto answer = reinterpret_cast<AnswerFunction>(library.Symbol("imagesaver_sample_answer"));
    return answer != nullptr ? answer() : -1;
}

} // namespace

TEST(DynamicLibrary, LoadsByPathAndFindsItsExports)
{
    const auto library = platform::DynamicLibrary::Load(SAMPLE_LIBRARY_PATH);
    EXPECT_EQ(CallAnswer(library), 42);
    EXPECT_EQ(library.Symbol("imagesaver_no_such_export"), nullptr);
}

// The sample libraries lie in no folder the system searches: one beside the test program, as the
// build folder keeps a program's libraries, and, on Linux, two in the private library folder of
// an installation, one of them under the same name as the one beside the program.
TEST(DynamicLibrary, ABareNameIsFoundBesideTheProgramThenInItsPrivateFolderThenThroughTheSystemSearch)
{
    const struct {
        const char* name;
        int answer;
    } cases[] = {
        {"imagesaver-sample" LIBRARY_SUFFIX, 42},
#ifndef _WIN32
        {"imagesaver-private-sample" LIBRARY_SUFFIX, 44},
#endif
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CallAnswer(platform::DynamicLibrary::Load(name)), answer);
    }
#ifdef _WIN32
    const auto system = platform::DynamicLibrary::Load("kernel32.dll");
    EXPECT_NE(system.Symbol("GetTickCount"), nullptr);
#else
    const auto system = platform::DynamicLibrary::Load("libm.so.6");
    EXPECT_NE(system.Symbol("cos"), nullptr);
#endif
}

TEST(DynamicLibrary, AMissingFileGivesTheLoadersReason)
{
    const TempFolder folder;
    const std::string missing = folder.Prefix() + "absent" LIBRARY_SUFFIX;
    for (const std::string& name : {missing, std::string("imagesaver-absent-library" LIBRARY_SUFFIX)}) {
        try {
            (void)platform::DynamicLibrary::Load(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const platform::DynamicLibraryError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}
