#include "platform/NameRules.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NameRules, PathsSplitAtEitherSeparatorOrADrivePrefix)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* cut; // the name cut before its extension
    } cases[] = {
        {"/shows/Ocean.scr", "/shows/", "Ocean.scr", ".scr", "Ocean"},
        {"/shows/Ocean", "/shows/", "Ocean", "", "Ocean"},
        {"C:\\Shows\\Ocean.scr", "C:\\Shows\\", "Ocean.scr", ".scr", "Ocean"},
        {"C:\\Shows/mixed\\a.JPG", "C:\\Shows/mixed\\", "a.JPG", ".JPG", "a"},
        {"./a.b.scr", "./", "a.b.scr", ".scr", "a.b"},
        {"/x/a.scr.scr", "/x/", "a.scr.scr", ".scr", "a"}, // cut before the first occurrence
        {"/x.d/name", "/x.d/", "name", "", "name"},          // a folder's dot is no extension
        {"/x/.hidden", "/x/", ".hidden", ".hidden", ""},
        {"/x/trailing.", "/x/", "trailing.", ".", "trailing"},
        {"/x/", "/x/", "", "", ""},
        {"", "", "", "", ""},
        // Only "\" and "/" separate folders; ":" is part of a name unless it ends a drive prefix.
        {"/home/u/pics/Party 20:15.jpg", "/home/u/pics/", "Party 20:15.jpg", ".jpg", "Party 20:15"},
        {"C:\\Pics\\12:30.jpg", "C:\\Pics\\", "12:30.jpg", ".jpg", "12:30"},
        {"D:Ocean.scr", "D:", "Ocean.scr", ".scr", "Ocean"},
        {"1:Ocean.scr", "", "1:Ocean.scr", ".scr", "1:Ocean"},
        {"Sea:side", "", "Sea:side", "", "Sea:side"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileDir(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.extension) << c.path;
        EXPECT_EQ(CutBeforeExtension(ExtractFileName(c.path)), c.cut) << c.path;
    }
}

TEST(NameRules, CaseFoldsTheAsciiLettersOnly)
{
    // "_" and "[" lie between the upper- and lower-case letters: upper-casing puts them after
    // "Z", as the file systems the shows come from list them.
    EXPECT_EQ(UpperCaseAscii("_intro[x]zoo.Jpg"), "_INTRO[X]ZOO.JPG");
    EXPECT_LT(UpperCaseAscii("Zoo"), UpperCaseAscii("_intro"));
    EXPECT_EQ(FoldCase("Set Ä Caption"), "set Ä caption");
    EXPECT_TRUE(EqualsIgnoreCase("Captions", "cAPTIONS"));
    EXPECT_FALSE(EqualsIgnoreCase("Ä", "ä")); // bytes beyond ASCII compare as they are
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
    EXPECT_EQ(UpperAscii('p'), 'P');
    EXPECT_EQ(LowerAscii('@'), '@');
}
