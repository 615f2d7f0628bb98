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

// The sample library is built beside the test program, in no folder the system searches.
TEST(DynamicLibrary, ABareNameIsFoundBesideTheProgramAndThenThroughTheSystemSearch)
{
    EXPECT_EQ(CallAnswer(platform::DynamicLibrary::Load(SAMPLE_LIBRARY_NAME)), 42);
    const auto system = platform::DynamicLibrary::Load("libm.so.6");
    EXPECT_NE(system.Symbol("cos"), nullptr);
}

TEST(DynamicLibrary, AMissingFileGivesTheLoadersReason)
{
    const TempFolder folder;
    const std::string missing = folder.Prefix() + "absent.so";
    for (const std::string& name : {missing, std::string("imagesaver-absent-library.so")}) {
        try {
            (void)platform::DynamicLibrary::Load(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const platform::DynamicLibraryError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}
