/*
 * Checks the registry reader against a real key under HKEY_CURRENT_USER: the fixture writes keys
 * and values through the system's own functions, then each test reads them back with KeyExists and
 * ReadValue. The tests cover default and named values, case and backslashes in paths, missing keys
 * and values, and how each value type reads. SetUp and TearDown both clear the key, so a run that
 * stopped part-way leaves nothing for the next one to read.
 */
#include "shells/win32/platform/Win32Registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// A key of this test's own under HKEY_CURRENT_USER of Wine's registry, written through the
// system's functions and deleted again, with everything under it, whatever the test's outcome.
class Win32RegistryTest : public testing::Test {
protected:
    static constexpr const char* kTestKey = "Software\\ImagesaverTests\\Win32Registry";

    void SetUp() override { DeleteTestKey(); }
    void TearDown() override { DeleteTestKey(); }

    // The tree goes first because RegDeleteKeyA fails on a key that still has subkeys. The shared
    // parent is removed only once it is empty. Both results are ignored, so a key that is already
    // gone is no error.
    static void DeleteTestKey()
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ImagesaverTests");
    }

    // subKey is appended as it stands, so it must start with a backslash: "\\Ocean" becomes
    // "...\\Win32Registry\\Ocean". RegCreateKeyExA opens a key that already exists, so several
    // values can go into one key.
    static void Write(const std::string& subKey, const std::string& name, DWORD type, const void* data,
                      DWORD size)
    {
        HKEY key = nullptr;
        const std::string path = std::string(kTestKey) + subKey;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        // With null data only the key is made, and it has no default value; CreateKey relies on
        // this.
        if (data != nullptr) {
            EXPECT_EQ(::RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                      ERROR_SUCCESS);
        }
        ::RegCloseKey(key);
    }
    static void WriteText(const std::string& subKey, const std::string& name, const std::string& text,
                          DWORD type = REG_SZ)
    {
        // The size counts the terminating zero, so "1" is stored as 2 bytes.
        Write(subKey, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    static void CreateKey(const std::string& subKey) { Write(subKey, "", REG_NONE, nullptr, 0); }

    platform::Win32Registry registry_;
};

TEST_F(Win32RegistryTest, ReadsTextValuesAndTheDefaultValue)
{
    WriteText("\\Ocean", "", "C:\\Builder");
    WriteText("\\Ocean", "ScreenSaveUsePassword", "1");
    WriteText("\\Ocean", "Unicode", "caf\xE9"); // The Windows code page's e with an acute accent.

    EXPECT_TRUE(registry_.KeyExists("Software\\ImagesaverTests\\Win32Registry\\Ocean"));
    EXPECT_EQ(registry_.ReadValue("Software\\ImagesaverTests\\Win32Registry\\Ocean", ""), "C:\\Builder");
    EXPECT_EQ(registry_.ReadValue("Software\\ImagesaverTests\\Win32Registry\\Ocean", "ScreenSaveUsePassword"),
              "1");
    EXPECT_EQ(registry_.ReadValue("Software\\ImagesaverTests\\Win32Registry\\Ocean", "Unicode"), "caf\xE9");
}

TEST_F(Win32RegistryTest, KeyPathsIgnoreCaseAndOuterBackslashes)
{
    WriteText("\\Ocean", "", "C:\\Builder");
    // A leading, trailing or doubled backslash must not change which key is found.
    for (const char* path : {"\\Software\\ImagesaverTests\\Win32Registry\\Ocean\\",
                             "software\\IMAGESAVERTESTS\\win32registry\\oCEAN",
                             "\\\\Software\\ImagesaverTests\\Win32Registry\\Ocean"}) {
        EXPECT_TRUE(registry_.KeyExists(path)) << path;
        EXPECT_EQ(registry_.ReadValue(path, ""), "C:\\Builder") << path;
    }
    WriteText("\\Ocean", "Name", "x");
    // Value names ignore case just as key paths do.
    EXPECT_EQ(registry_.ReadValue("Software\\ImagesaverTests\\Win32Registry\\Ocean", "NAME"), "x");
}

TEST_F(Win32RegistryTest, MissingKeysAndValuesReadAsNothing)
{
    CreateKey("\\Empty");
    const std::string empty = "Software\\ImagesaverTests\\Win32Registry\\Empty";
    EXPECT_TRUE(registry_.KeyExists(empty));
    // A key made without a default value has none, which is not the same as an empty one.
    EXPECT_EQ(registry_.ReadValue(empty, ""), std::nullopt);
    EXPECT_EQ(registry_.ReadValue(empty, "Missing"), std::nullopt);

    const std::string missing = "Software\\ImagesaverTests\\Win32Registry\\Missing";
    EXPECT_FALSE(registry_.KeyExists(missing));
    EXPECT_EQ(registry_.ReadValue(missing, ""), std::nullopt);
    // Asking never creates the key.
    EXPECT_FALSE(registry_.KeyExists(missing));

    WriteText("\\Blank", "", "");
    // Unlike the key that has no default value at all, a stored empty string reads as "" rather
    // than nullopt.
    EXPECT_EQ(registry_.ReadValue("Software\\ImagesaverTests\\Win32Registry\\Blank", ""), "");
}

TEST_F(Win32RegistryTest, ExpandsVariablesAndReadsNumbersAsDigitsButNoBinaryData)
{
    // The variable is set in this process, where ReadValue's expansion looks it up.
    ASSERT_TRUE(::SetEnvironmentVariableA("IMAGESAVER_TEST_ROOT", "D:\\Shows"));
    WriteText("\\Kinds", "Expandable", "%IMAGESAVER_TEST_ROOT%\\Builder", REG_EXPAND_SZ);
    WriteText("\\Kinds", "Plain", "%IMAGESAVER_TEST_ROOT%", REG_SZ);
    const DWORD one = 1;
    Write("\\Kinds", "Number", REG_DWORD, &one, sizeof one);
    const char binary[] = {'1', '\0', '2'};
    Write("\\Kinds", "Binary", REG_BINARY, binary, sizeof binary);
    // Text stored without its terminating zero, as some programs write it.
    Write("\\Kinds", "Unterminated", REG_SZ, "abc", 3);

    const std::string kinds = "Software\\ImagesaverTests\\Win32Registry\\Kinds";
    EXPECT_EQ(registry_.ReadValue(kinds, "Expandable"), "D:\\Shows\\Builder");
    EXPECT_EQ(registry_.ReadValue(kinds, "Plain"), "%IMAGESAVER_TEST_ROOT%");
    // A DWORD of 1 comes back as the decimal digits "1".
    EXPECT_EQ(registry_.ReadValue(kinds, "Number"), "1");
    // The binary value is refused even though its first bytes would read as the text "1".
    EXPECT_EQ(registry_.ReadValue(kinds, "Binary"), std::nullopt);
    EXPECT_EQ(registry_.ReadValue(kinds, "Unterminated"), "abc");
}

} // namespace
