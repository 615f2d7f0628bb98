/*
 * Checks that the file-backed store and the in-memory store answer lookups alike. Key paths ignore
 * leading and trailing backslashes and letter case, value names ignore case, and an empty key
 * exists with no values. On Linux it also checks where the store file lives by default. A write
 * changes only its own line, keeping the comments and the section header's case, or creates the
 * file and its folders.
 */
#include "platform/IniRegistry.h"
#include "platform/MemoryRegistry.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

TEST(RegistryTest, BothStoresAnswerAlike)
{
    TempFolder folder;
    // "@=" in the file is the value the memory store sets under the empty name "".
    const std::string store = folder.Write("registry.ini", "[Software\\Morvance\\Ocean]\n@=/opt/builder\n"
                                                           "[Control Panel\\Desktop]\nScreenSaveUsePassword=1\n"
                                                           "[Software\\Morvance\\Empty]\n");
    const platform::IniRegistry ini(store);
    platform::MemoryRegistry memory;
    memory.SetValue("Software\\Morvance\\Ocean", "", "/opt/builder");
    memory.SetValue("Control Panel\\Desktop", "ScreenSaveUsePassword", "1");
    memory.CreateKey("Software\\Morvance\\Empty");

    // Both stores are read through the base Registry pointer, so the same const lookups run
    // against each.
    for (const platform::Registry* registry : {static_cast<const platform::Registry*>(&ini),
                                               static_cast<const platform::Registry*>(&memory)}) {
        EXPECT_TRUE(registry->KeyExists("\\Software\\Morvance\\Ocean\\"));
        EXPECT_TRUE(registry->KeyExists("\\software\\MORVANCE\\ocean"));
        EXPECT_EQ(registry->ReadValue("\\Software\\Morvance\\Ocean", ""), "/opt/builder");
        EXPECT_EQ(registry->ReadValue("Control Panel\\desktop", "screensaveusepassword"), "1");
        EXPECT_TRUE(registry->KeyExists("\\Software\\Morvance\\Empty"));
        // The key exists, yet reading its unset default value gives nullopt, not an empty string.
        EXPECT_EQ(registry->ReadValue("\\Software\\Morvance\\Empty", ""), std::nullopt);
        EXPECT_FALSE(registry->KeyExists("\\Software\\Morvance\\Missing"));
        EXPECT_EQ(registry->ReadValue("\\Software\\Morvance\\Missing", ""), std::nullopt);
    }
}

// The store in a file is Linux's; Windows has a registry of its own.
#ifndef _WIN32
TEST(RegistryTest, StoreLivesInTheUsersConfigurationFolder)
{
    ::setenv("XDG_CONFIG_HOME", "/home/ann/.cfg", 1);
    // With XDG_CONFIG_HOME set, the store goes under it; once it is unset, it goes under HOME's
    // .config.
    EXPECT_EQ(platform::IniRegistry::DefaultStorePath(), "/home/ann/.cfg/imagesaver/registry.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(platform::IniRegistry::DefaultStorePath(), "/home/ann/.config/imagesaver/registry.ini");
}
#endif

TEST(RegistryTest, WrittenValueIsSavedAtOnceBesideWhatTheStoreHeld)
{
    TempFolder folder;
    const std::string before = "; kept\n[Software\\Morvance\\Ocean]\n@=/opt/builder\n[control panel\\desktop]\n"
                               "ScreenSaveUsePassword=1\n";
    const std::string store = folder.Write("registry.ini", before);
    // The key has outer backslashes and a case unlike the header "[control panel\desktop]", yet
    // the existing line is rewritten in place under the original header.
    platform::IniRegistry(store).WriteValue("\\Control Panel\\Desktop\\", "ScreenSaveUsePassword", "0");
    EXPECT_EQ(ReadFileBytes(store), "; kept\n[Software\\Morvance\\Ocean]\n@=/opt/builder\n[control panel\\desktop]\n"
                                    "ScreenSaveUsePassword=0\n");

    // A first value creates the store and the folders it lives in.
    const std::string fresh = (folder.Path() / "config" / "imagesaver" / "registry.ini").string();
    platform::IniRegistry(fresh).WriteValue("Control Panel\\desktop", "ScreenSaveUsePassword", "1");
    // A fresh IniRegistry reads the value back, which shows it reached the file rather than
    // staying in the writer.
    EXPECT_EQ(platform::IniRegistry(fresh).ReadValue("control panel\\DESKTOP", "screensaveusepassword"), "1");
}
