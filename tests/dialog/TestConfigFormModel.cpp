/*
 * Tests TConfigFormModel, the settings dialog kept apart from widgets. Each case loads a show from
 * a temporary folder, changes the global Settings, calls FormShow to fill the controls and checks
 * the control fields. For _BtnOKClick, which returns std::nullopt when the save works and a
 * message otherwise, the test rereads the file, either by loading it again or by comparing its
 * bytes. Settings must be changed before FormShow, because the model reads them only then. The
 * free helpers TSpinEditValue, LinkToOpen and ColorIndexOf are tested on their own.
 */
#include "dialog/ConfigFormModel.h"

#include "settings/Settings.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A show in a temporary folder that is also the building tool's folder, so that a readme.txt
// written there is the one the dialog shows.
class ConfigFormModelTest : public ::testing::Test {
protected:
    // With an empty argument, whatever Show.002 already holds is kept. A plain LoadShow() after an
    // OK therefore reads back what the OK wrote.
    void LoadShow(const std::string& settings = "")
    {
        if (!settings.empty())
            folder.Write("Show.002", settings);
        LoadSettings({folder.Prefix() + "Show", nullptr, folder.Path().string()});
    }

    // Shows the dialog over the loaded settings after `change` has adjusted them.
    template <typename Change>
    TConfigFormModel Show(Change change)
    {
        // The change only adjusts the Settings in memory, not the file. It runs before the model
        // exists, so FormShow sees it.
        change(Settings);
        TConfigFormModel model;
        model.FormShow();
        return model;
    }

    TConfigFormModel Show()
    {
        return Show([](TSaverSetting&) {});
    }

    // Every test starts from a loaded show, even when no Show.002 has been written yet.
    void SetUp() override { LoadShow(); }

    TempFolder folder;
};

TEST_F(ConfigFormModelTest, ShowsTheSettingsAndOkWritesTheControlsBack)
{
    TConfigFormModel model = Show([](TSaverSetting& s) {
        s.StretchImage = true;
        s.RandomImage = false;
        s.BackgroundColor = 0x123456;
        s.ImageInterval = 42;
        s.EffectSpeed = 2;
        s.MouseMove = true;
        s.MousePress = false;
        s.KeyboardPress = true;
        s.ScrName = "Sea Side";
    });
    EXPECT_EQ(model.ActivePage, TConfigPage::cpOptions);
    EXPECT_EQ(model.TitleCaption, "Sea Side");
    EXPECT_TRUE(model.StretchRadio);
    EXPECT_FALSE(model.RandomizeRadio);
    EXPECT_EQ(model.BackgroundColor, 0x123456);
    EXPECT_EQ(model.IntervalEdit.Value(), 42);
    EXPECT_EQ(model.SpeedEdit.Value(), 2);
    EXPECT_TRUE(model.MouseMoveCheck.Checked);
    EXPECT_FALSE(model.MousePressCheck.Checked);

    model.StretchRadio = false;
    model.RandomizeRadio = true;
    model.BackgroundColor = kNamedColors[9].Color;
    model.IntervalEdit.SetValue(7);
    model.SpeedEdit.SetValue(5);
    model.MousePressCheck.Checked = true;
    model.EscKeyCheck.Checked = true;
    // std::nullopt means the save worked. The reload below proves the controls reached the file
    // and not just memory.
    ASSERT_EQ(model._BtnOKClick(), std::nullopt);

    LoadShow();
    EXPECT_FALSE(Settings.StretchImage);
    EXPECT_TRUE(Settings.RandomImage);
    // Named colour entry 9 is stored as 0x0000FF.
    EXPECT_EQ(Settings.BackgroundColor, 0x0000FF);
    EXPECT_EQ(Settings.ImageInterval, 7);
    EXPECT_EQ(Settings.EffectSpeed, 5);
    EXPECT_TRUE(Settings.MousePress);
    EXPECT_TRUE(Settings.OnlyEscKeyExit);
    EXPECT_EQ(Settings.ScrName, "Sea Side") << "the dialog does not write the title";
}

TEST_F(ConfigFormModelTest, ValuesOutsideTheSpinRangesAreHeldWithinThem)
{
    const struct {
        int32_t interval, speed, shownInterval, shownSpeed;
    } cases[] = {{0, 0, 1, 1}, {5000, 9, 1000, 5}, {-3, -1, 1, 1}};
    for (const auto& c : cases) {
        const TConfigFormModel model = Show([&](TSaverSetting& s) {
            s.ImageInterval = c.interval;
            s.EffectSpeed = c.speed;
        });
        EXPECT_EQ(model.IntervalEdit.Value(), c.shownInterval) << c.interval;
        EXPECT_EQ(model.SpeedEdit.Value(), c.shownSpeed) << c.speed;
    }
}

TEST(SpinEditValueTest, TypedTextIsReadWithinTheRange)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"7", 7}, {"1000", 1000}, {"2000", 1000}, {"0", 1},   {"-5", 1},
        {"abc", 1}, {"", 1},      {"12x", 1},     {"99999999999", 1},
    };
    for (const auto& c : cases) {
        // Range 1 to 1000. Text that is not a whole number in int32 range gives the minimum, 1,
        // never the maximum: an empty string, "12x", and even the too-large "99999999999". Only a
        // number that parses and lies above 1000 is held at 1000.
        TSpinEditValue edit(1, 1000, 3);
        edit.SetText(c.text);
        EXPECT_EQ(edit.Value(), c.value) << '"' << c.text << '"';
    }
}

// A hidden box is never ticked: OK then turns music off and captions off (ForceHide on).
TEST_F(ConfigFormModelTest, MusicAndCaptionBoxesShowOnlyWhenTheyMatter)
{
    // The music box shows only with a non-empty music list, and the caption box only with a
    // non-zero caption Position. A box that shows is ticked when PlayMusic is on or ForceHide is
    // off.
    const struct {
        const char* name;
        bool hasMusic;
        uint8_t position;
        bool playMusic, forceHide;
        bool musicVisible, musicTicked, captionVisible, captionTicked;
    } cases[] = {
        {"empty music list, Position 0", false, 0, true, false, false, false, false, false},
        {"music and a caption place", true, 3, true, false, true, true, true, true},
        {"both there but switched off", true, 1, false, true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloads the file the previous case's OK wrote. The change then sets all four fields
        // again, so no case depends on the one before.
        LoadShow();
        TConfigFormModel model = Show([&](TSaverSetting& s) {
            s.Music = c.hasMusic ? TStringList{"song.mp3"} : TStringList{};
            s.Position = c.position;
            s.PlayMusic = c.playMusic;
            s.ForceHide = c.forceHide;
        });
        EXPECT_EQ(model.PlayMusicCheck.Visible, c.musicVisible);
        EXPECT_EQ(model.PlayMusicCheck.Checked, c.musicTicked);
        EXPECT_EQ(model.CaptionCheck.Visible, c.captionVisible);
        EXPECT_EQ(model.CaptionCheck.Checked, c.captionTicked);

        ASSERT_EQ(model._BtnOKClick(), std::nullopt);
        // The default passed is the opposite of the expected value, so a key OK failed to write
        // makes the check fail.
        EXPECT_EQ(SettingsFile.ReadBool("Set", "PlayMusic", !c.musicTicked), c.musicTicked);
        EXPECT_EQ(Settings.PlayMusic, c.musicTicked);
        // ForceHide is stored as the inverse of the caption box's tick.
        EXPECT_EQ(Settings.ForceHide, !c.captionTicked);
    }
}

TEST_F(ConfigFormModelTest, CursorAndEscBoxesGreyTheEventBoxes)
{
    const struct {
        bool showCursor, esc, eventsEnabled;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        TConfigFormModel model = Show([&](TSaverSetting& s) {
            s.ShowCursor = c.showCursor;
            s.OnlyEscKeyExit = c.esc;
        });
        for (const TCheckBox* box : {&model.MouseMoveCheck, &model.MousePressCheck, &model.KeyboardCheck})
            EXPECT_EQ(box->Enabled, c.eventsEnabled) << c.showCursor << c.esc;
    }

    TConfigFormModel model = Show([](TSaverSetting& s) {
        s.KeyboardPress = true;
        s.ShowCursor = false;
        s.OnlyEscKeyExit = false;
    });
    // The Esc box is changed first and then ShowCursorCheckClick is called. The handler reads the
    // Esc box's current tick as well as the cursor box when it decides whether the event boxes are
    // greyed.
    model.EscKeyCheck.Checked = true;
    model.ShowCursorCheckClick();
    EXPECT_FALSE(model.KeyboardCheck.Enabled);
    EXPECT_TRUE(model.KeyboardCheck.Checked) << "a greyed box keeps its tick";
    model.EscKeyCheck.Checked = false;
    model.ShowCursorCheckClick();
    EXPECT_TRUE(model.MouseMoveCheck.Enabled);
}

TEST_F(ConfigFormModelTest, WebsiteCaptionDropsTheHttpPrefixButTheHintKeepsIt)
{
    const std::string longHost(150, 'a');
    const struct {
        std::string website, caption;
    } cases[] = {
        {"http://www.example.com/pics", "www.example.com/pics"},
        {"HTTP://Example.COM", "Example.COM"},
        {"Http://x.org", "x.org"},
        {"www.example.com", "www.example.com"},
        {"https://secure.example.com", "https://secure.example.com"},
        {"http://" + longHost, longHost.substr(0, 100)},
    };
    for (const auto& c : cases) {
        const TConfigFormModel model = Show([&](TSaverSetting& s) { s.Website = c.website; });
        EXPECT_EQ(model.WebsiteLabel.Caption, c.caption);
        EXPECT_EQ(model.WebsiteLabel.Hint, c.website);
    }
}

TEST_F(ConfigFormModelTest, EmailAndWebsiteCombinations)
{
    const struct {
        const char* name;
        std::string email, website;
        TLinkLabel author, web;
        bool authorOnWebsiteLine;
    } cases[] = {
        {"both", "me@example.com", "http://example.com", {"Ann", "mailto:me@example.com", true},
         {"example.com", "http://example.com", true}, false},
        {"e-mail only", "me@example.com", "", {"Ann", "", false}, {"me@example.com", "mailto:me@example.com", true}, false},
        {"web site only", "", "example.com", {"Ann", "", false}, {"example.com", "example.com", true}, false},
        {"neither", "", "", {"Ann", "", false}, {"", "", true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TConfigFormModel model = Show([&](TSaverSetting& s) {
            s.Author = "Ann";
            s.ScrEmail = c.email;
            s.Website = c.website;
        });
        EXPECT_EQ(model.AuthorLabel.Caption, c.author.Caption);
        EXPECT_EQ(model.AuthorLabel.Hint, c.author.Hint);
        EXPECT_EQ(model.AuthorLabel.IsLink, c.author.IsLink);
        EXPECT_EQ(model.WebsiteLabel.Caption, c.web.Caption);
        EXPECT_EQ(model.WebsiteLabel.Hint, c.web.Hint);
        EXPECT_EQ(model.AuthorOnWebsiteLine, c.authorOnWebsiteLine);
    }
}

TEST_F(ConfigFormModelTest, ReadmeComesFromTheBuildersFolder)
{
    EXPECT_EQ(Show().Readme, "") << "no readme leaves the page empty";
    folder.Write("readme.txt", "First line\r\nSecond line\r\n\r\nLast");
    // CRLF line ends become "\n", and a final "\n" is added after "Last".
    EXPECT_EQ(Show().Readme, "First line\nSecond line\n\nLast\n");
}

TEST_F(ConfigFormModelTest, NoUserSettingLeavesOnlyTheReadme)
{
    // NoUserSetting hides the options and exit pages. The readme page shows only when readme.txt
    // exists, and the readme page is active either way.
    const auto noUserSetting = [](TSaverSetting& s) {
        s.NoUserSetting = true;
        s.ImageInterval = 9;
    };
    TConfigFormModel withoutReadme = Show(noUserSetting);
    EXPECT_FALSE(withoutReadme.OptionsTabVisible);
    EXPECT_FALSE(withoutReadme.ExitConditionsTabVisible);
    EXPECT_FALSE(withoutReadme.ReadmeTabVisible);
    EXPECT_EQ(withoutReadme.ActivePage, TConfigPage::cpReadme);

    folder.Write("readme.txt", "Read me\n");
    TConfigFormModel withReadme = Show(noUserSetting);
    EXPECT_FALSE(withReadme.OptionsTabVisible);
    EXPECT_FALSE(withReadme.ExitConditionsTabVisible);
    EXPECT_TRUE(withReadme.ReadmeTabVisible);
    EXPECT_EQ(withReadme.ActivePage, TConfigPage::cpReadme);

    ASSERT_EQ(withReadme._BtnOKClick(), std::nullopt);
    // The controls were filled from the in-memory value 9, so OK writes it even though no control
    // was touched.
    EXPECT_EQ(SettingsFile.ReadInteger("Set", "ImageInterval", 0), 9) << "OK still writes the unchanged controls";
}

TEST_F(ConfigFormModelTest, HideKelvaneTextHidesTheCreditAndTheHeading)
{
    for (const bool hide : {false, true}) {
        const TConfigFormModel model = Show([&](TSaverSetting& s) { s.HideKelvaneText = hide; });
        EXPECT_EQ(model.KelvaneTextVisible, !hide);
        EXPECT_EQ(model.CaptionLabelVisible, !hide);
    }
}

TEST(LinkToOpenTest, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char* hint;
        std::optional<std::string> opened;
    } cases[] = {
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com/a?b=c", "HTTPS://Example.com/a?b=c"},
        {"MailTo:me@example.com", "MailTo:me@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"example.com/a:b", "http://example.com/a:b"},
        {"", std::nullopt},
        {"/usr/bin/xterm", std::nullopt},
        {"~/evil.sh", std::nullopt},
        {"./run", std::nullopt},
        {"C:\\Windows\\system32\\calc.exe", std::nullopt},
        {"\\\\server\\share\\setup.exe", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://example.com", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkToOpen(c.hint), c.opened) << c.hint;
}

TEST_F(ConfigFormModelTest, ClickingALabelOpensItsHintOnlyWhenItIsALink)
{
    const TConfigFormModel model = Show([](TSaverSetting& s) {
        s.Author = "Ann";
        s.Website = "example.com";
    });
    // A label opens its address only when it is a link. The author has no e-mail address here, so
    // it is not a link, and TextWebsite always leads to the builder's address.
    EXPECT_EQ(TConfigFormModel::_TextWebsiteClick(model.WebsiteLabel), "http://example.com");
    EXPECT_EQ(TConfigFormModel::_TextWebsiteClick(model.AuthorLabel), std::nullopt);
    EXPECT_EQ(TConfigFormModel::_TextWebsiteClick(model.TextWebsite), TConfigFormModel::kBuilderWebsiteUrl);
}

TEST(ColorIndexTest, NamedColoursHaveTheirEntryAndAnyOtherIsCustom)
{
    EXPECT_EQ(kNamedColors.size(), 16u);
    for (size_t i = 0; i < kNamedColors.size(); ++i)
        EXPECT_EQ(ColorIndexOf(kNamedColors[i].Color), i) << kNamedColors[i].Name;
    // None of these values is in the table, including the negative one, so each maps to
    // kCustomColorIndex.
    for (const TColor other : {0x123456, 0x000001, -16777201})
        EXPECT_EQ(ColorIndexOf(other), kCustomColorIndex) << other;
}

TEST_F(ConfigFormModelTest, OkChangesOnlyTheChangedKey)
{
    // The file holds sections the dialog does not own. The first OK rewrites it the way the
    // program writes, so the second OK can be compared against that.
    LoadShow("[Set]\r\nAuthor=Ann\r\n[Pictures]\r\nc:\\pics\\a.jpg\r\n[Transitions]\r\n4=0\r\n"
             "[captions]\r\na.jpg=Sea\r\n");
    ASSERT_EQ(Show()._BtnOKClick(), std::nullopt);
    const std::string before = ReadFileBytes(SettingsFileName);

    LoadShow();
    TConfigFormModel model = Show();
    model.IntervalEdit.SetValue(12);
    ASSERT_EQ(model._BtnOKClick(), std::nullopt);
    std::string expected = before;
    // The file had no ImageInterval, yet the first OK wrote 3, the value the loaded settings held.
    const std::string oldLine = "ImageInterval=3\r\n";
    ASSERT_NE(expected.find(oldLine), std::string::npos) << expected;
    expected.replace(expected.find(oldLine), oldLine.size(), "ImageInterval=12\r\n");
    // A byte-for-byte match proves that only the interval line changed.
    EXPECT_EQ(ReadFileBytes(SettingsFileName), expected);
}

TEST_F(ConfigFormModelTest, AFailedSaveNamesTheFileAndTheReasonAndChangesNothing)
{
    const std::string original = "[Set]\r\nImageInterval=5\r\n";
    LoadShow(original);
    ::chmod(SettingsFileName.c_str(), 0444);
    TConfigFormModel model = Show();
    model.IntervalEdit.SetValue(8);
    const std::optional<std::string> message = model._BtnOKClick();
    ASSERT_TRUE(message.has_value());
    // The message names the file and says "read-only", and the file bytes stay as they were.
    EXPECT_NE(message->find(SettingsFileName), std::string::npos) << *message;
    EXPECT_NE(message->find("read-only"), std::string::npos) << *message;
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

} // namespace
