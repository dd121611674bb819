// The settings file is checked by the program's own bounded parser before the
// framework's properties reader sees it: what that check refuses is kept aside
// and the program starts with empty settings.

#include <gtest/gtest.h>
#include <string>

#include "Model/SettingsFile.h"
#include "TempFolder.h"

namespace
{
// Builds a well-formed document with `depth` elements inside one another, so bad syntax cannot be
// why it is refused. Each level adds 7 bytes to the 25 of the root's tags: a million levels make
// 7,000,025.
juce::String nested (int depth)
{
    std::string text ("<PROPERTIES>");

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return juce::String (text + "</PROPERTIES>");
}

const juce::String goodSettings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<PROPERTIES>\n  <VALUE name=\"DownloadDestinationPath\" val=\"/srv/downloads/\"/>\n"
                                 "</PROPERTIES>\n");
}

TEST (SettingsFile, AFileTheFrameworkWroteIsReadAsBefore)
{
    TestSupport::TempFolder tmp;
    const auto folder = tmp.getFile().getFullPathName() + "/Brindlemoor/Tarnwick/";
    const auto options = SettingsFile::optionsFor (folder);
    const auto file = options.getDefaultFile();

    EXPECT_EQ (file.getFileName(), "Tarnwick.globals");
    EXPECT_TRUE (SettingsFile::screen (file)) << "a first start has no file yet";

    {
        // The writer lives in a block of its own, so it is gone before the file is screened and a
        // second reader loads the value from the disk.
        juce::PropertiesFile settings (options);
        settings.setValue ("DownloadDestinationPath", "/srv/downloads/");
        ASSERT_TRUE (settings.save());
    }

    EXPECT_TRUE (SettingsFile::screen (file));
    juce::PropertiesFile settings (options);
    EXPECT_EQ (settings.getValue ("DownloadDestinationPath"), "/srv/downloads/");
    EXPECT_FALSE (file.getSiblingFile ("Tarnwick.globals.unreadable").exists());
}

TEST (SettingsFile, AFileTheProgramsParserRefusesIsKeptAsideAndNeverRead)
{
    // The XML comment put in before the closing root tag is by itself longer than maximumBytes, so
    // the document passes the bound whatever its value is, yet stays well-formed: only its size
    // can be the reason.
    const juce::String oversized = goodSettings.replace ("</PROPERTIES>",
                                                         "<!--" + juce::String::repeatedString ("x", (int) SettingsFile::maximumBytes) + "--></PROPERTIES>");
    const struct { const char* what; juce::String text; } cases[] = {
        { "nested a million levels deep", nested (1000000) },
        { "declaring an entity", "<!DOCTYPE p [<!ENTITY a \"aaaaaaaa\">]><PROPERTIES><VALUE name=\"k\" val=\"&a;\"/></PROPERTIES>" },
        { "not well-formed", "<PROPERTIES><VALUE name=\"k\" val=\"v\"></PROPERTIES>" },
        { "with another root", "<SETTINGS><VALUE name=\"DownloadDestinationPath\" val=\"/x/\"/></SETTINGS>" },
        { "larger than the bound", oversized },
        { "empty", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestSupport::TempFolder tmp;
        const auto options = SettingsFile::optionsFor (tmp.getFile().getFullPathName() + "/");
        const auto file = options.getDefaultFile();
        const auto aside = file.getSiblingFile ("Tarnwick.globals.unreadable");
        // An older file of 24 bytes already holds the name, so setting aside has to overwrite it;
        // the size compared below tells the two apart.
        aside.replaceWithText ("an older unreadable file");
        ASSERT_TRUE (file.replaceWithText (c.text));
        // Taken before the check, since the file is gone from this path afterwards.
        const auto size = file.getSize();

        EXPECT_FALSE (SettingsFile::screen (file));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (aside.getSize(), size) << "the file is kept aside, replacing the older one";

        // Opened only after the check: no file is left, so the reader starts without any keys.
        juce::PropertiesFile settings (options);
        EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());
        settings.setValue ("DownloadDestinationPath", "/srv/new/");
        EXPECT_TRUE (settings.save()) << "the settings can be written again";
        // What is saved after a refusal passes the check, so the next start can read it.
        EXPECT_TRUE (SettingsFile::screen (file));
    }
}
