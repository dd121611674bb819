/*
 * Gives each derived test its own server, folders and environment, so that the component runs
 * without outside services. SetUp registers the routes, starts the server and only then publishes
 * its addresses through environment variables; start() then constructs the component and waits
 * until it has loaded the catalogue generated from the item list. After that, tests act through
 * the helpers and read back labels, tabs or the opener's record file. Server threads read the item
 * list and the picture, so both should be settled before start().
 */
#pragma once

// The main component in a window on the desktop against an in-process vendor
// service: a small catalogue of products with pictures and of extra files, the
// files themselves, the download counter and the help desk. The platform
// opener is a stand-in program that records every argument list it gets.

#include <gtest/gtest.h>
#include <httplib.h>
#include <atomic>
#include <cstdlib>

#include "ProgramUnderTest.h"
#include "MainWindow/OzmDialogWindow.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmCustomComboBox.h"

namespace MainWindowTest
{
// Limit in milliseconds for the waits in start() and waitForOpenerCalls().
constexpr int waitMs = 15000;

/** One File element of the served catalogue. */
struct Item
{
    // The title is escaped when the catalogue is written, but the other strings are inserted as
    // they are. In particular, flags must be well-formed XML attributes.
    juce::String title, fileName, flags, category = "1", size = "1 MB", version = "1.0";
    // Decides whether the entry gets an ImageURL, and start() expects one tile for each entry that
    // has it.
    bool picture = true;
};

class Fixture : public ::testing::Test
{
protected:
    /** The catalogue the service answers with; tests may change it before start(). */
    std::vector<Item> items {
        { "Alpha Synth", "AlphaSynth.pkg", "Installer=\"1\" Mac=\"1\"" },
        { "Beta Drums", "BetaDrums.pkg", "Installer=\"1\" Mac=\"1\"" },
        { "Gamma Keys", "GammaKeys.pkg", "Installer=\"1\" Mac=\"1\"" },
        { "Alpha Synth User Manual", "AlphaSynthManual.pdf", "", "3", "2 MB", "", false },
        { "Beta Drums for Windows", "BetaDrumsSetup.exe", "Installer=\"1\" Windows=\"1\"", "3", "3 MB", "1.0", false },
        { "Gamma Keys Linux Tools", "GammaKeysTools.tar.gz", "Linux=\"1\"", "3", "4 MB", "0.9", false },
        { "Delta Sound Pack", "DeltaSoundPack.zip", "Mac=\"1\"", "3", "5 MB", "2.0", false },
    };

    void SetUp() override
    {
        auto& http = server.server();
        http.Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            // Runs on a server thread while tests may read the count, hence the atomic counter.
            ++catalogueRequests;
            res.set_content (catalogueText().toStdString(), "text/xml");
        });
        // Any number in the path gets the same picture, so one encoded image serves all tiles.
        http.Get (R"(/img/(\d+)\.png)", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content (static_cast<const char*> (picture.getData()), picture.getSize(), "image/png");
        });
        // The captured group is the path after /files/, so /files/AlphaSynth.pkg answers "content
        // of AlphaSynth.pkg".
        http.Get (R"(/files/(.+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const auto content = fileContent (req.matches[1].str());
            res.set_content (content, "application/octet-stream");
        });
        http.Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });

        // A picture for every product tile.
        juce::Image image (juce::Image::RGB, 64, 48, true);
        juce::Graphics (image).fillAll (juce::Colour (0xff3060a0));
        // With false the stream overwrites the block instead of appending to it.
        juce::MemoryOutputStream png (picture, false);
        juce::PNGImageFormat().writeImageToStream (image, png);
        // Flushing trims the block to the bytes written; without it, getSize() could count spare
        // capacity and the served PNG would carry extra bytes.
        png.flush();

        // The routes and the picture must be ready by now, and the addresses below are taken from
        // the running server.
        ASSERT_TRUE (server.start());

        environment.set ("HOME", home.getFile().getFullPathName());
        // JUCE takes its temporary directory on Linux from TMPDIR, so default downloads land in
        // this test's own folder.
        environment.set ("TMPDIR", tmp.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName());
        environment.set ("TARNWICK_SITE_URL", server.url ("/"));
        environment.set ("TARNWICK_HELPDESK_URL", server.url ("/desk/"));

        // The stand-in opener: one line per argument, then an empty line, per call.
        record = home.getFile().getChildFile ("opened.txt");
        // Each call appends to the record, so earlier calls are kept. The path stands in single
        // quotes in the script and must not contain one itself.
        auto opener = home.writeFile ("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                                    + record.getFullPathName() + "'\necho >> '" + record.getFullPathName() + "'\n");
        opener.setExecutePermission (true);
        environment.set ("TARNWICK_OPEN_COMMAND", opener.getFullPathName());
    }

    // The component goes first, while the server can still answer it; the short pump then delivers
    // messages left over from its destruction before the server stops. A test that never called
    // start() has no component, hence the null check.
    void TearDown() override
    {
        if (mc != nullptr)
            mc->removeFromDesktop();

        mc.reset();
        TestSupport::pumpFor (50);
        server.stop();
    }

    juce::String catalogueText() const
    {
        juce::String xml = "<Downloads BaseURL=\"" + server.url ("/") + "\">";
        int n = 0;

        for (auto& item : items)
        {
            // IDs and picture numbers follow the position: the second item gets DIDN 101 and
            // img/1.png. In the title, the ampersand is replaced before the angle bracket,
            // otherwise the & of a fresh &lt; would be escaped again.
            xml << "<File DIDN=\"" << (100 + n) << "\" CAT=\"" << item.category << "\""
                << (item.picture ? " ImageURL=\"img/" + juce::String (n) + ".png\"" : juce::String())
                << " FileURL=\"files/" << item.fileName << "\" VersionString=\"" << item.version
                << "\" SizeString=\"" << item.size << "\" " << item.flags << ">"
                << item.title.replace ("&", "&amp;").replace ("<", "&lt;")
                << "</File>";
            ++n;
        }

        return xml + "</Downloads>";
    }

    // Derives the content from the name alone, so a test can work out what a downloaded file must
    // contain.
    static std::string fileContent (const std::string& name)
    {
        return "content of " + name;
    }

    /** Creates the main component in a window and waits for the catalogue and every tile. */
    void start()
    {
        mc = std::make_unique<TestSupport::ProgramUnderTest> (juce::StringArray {});
        mc->addToDesktop (0);
        mc->setVisible (true);
        ASSERT_NE (mc->getPeer(), nullptr);

        int products = 0;
        for (auto& item : items)
            products += item.picture ? 1 : 0;

        // Waits for all three signs together, as the catalogue can be complete before the last
        // tile exists. The default list needs 7 entries and 3 tiles. A failed assertion leaves
        // only start(), not the calling test.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getCatalogue().size() == (int) items.size()
                                                          && mc->getTiles().size() == products
                                                          && ! mc->getDialog()->isVisible(); }, waitMs))
            << "catalogue " << mc->getCatalogue().size() << ", tiles " << mc->getTiles().size();
    }

    /** What the control handler receives when the engine reports a control. */
    void report (const juce::String& componentID, double value)
    {
        mc->getUI()->onValueChange (mc->getUI()->productCode, componentID, value);
    }

    /** The argument lists the stand-in opener has been started with. */
    juce::Array<juce::StringArray> openerCalls() const
    {
        // Splits the record at empty lines: "a", "b", "" becomes one call with two arguments.
        // Arguments without their closing empty line are left out, so a call still being written
        // is not reported. A call without arguments is skipped, and an empty argument would split
        // its call in two.
        juce::Array<juce::StringArray> calls;
        juce::StringArray current;

        for (auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
        {
            if (line.isEmpty())
            {
                if (! current.isEmpty())
                    calls.add (current);
                current.clear();
            }
            else
            {
                current.add (line);
            }
        }

        return calls;
    }

    // Further calls also satisfy this, so a test that needs an exact number must check
    // openerCalls() itself.
    bool waitForOpenerCalls (int count) const
    {
        return TestSupport::pumpUntil ([&] { return openerCalls().size() >= count; }, waitMs);
    }

    // Needs a component, so call it only after start().
    OzmDialogWindow& dialog() { return *mc->getDialog(); }

    /** Answers the dialog's question as the Return key does. */
    void pressReturnInDialog()
    {
        // Calls the handler directly, so the result does not depend on which component has the
        // keyboard focus.
        dialog().keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr);
    }

    juce::Button* button (const juce::String& id) { return dynamic_cast<juce::Button*> (mc->getUI()->getChildComponentByID (id)); }

    OzmCustomComboBox* extraFileList()
    {
        return dynamic_cast<OzmCustomComboBox*> (mc->getUI()->getChildComponentByID ("cmb_SelectExtraFile"));
    }

    juce::String labelText (const juce::String& id)
    {
        auto* label = mc->getUI()->getLabel (id);
        return label != nullptr ? label->getText() : juce::String ("<missing>");
    }

    int currentTab() { return mc->getUI()->getTabbedComponent().getCurrentTabIndex(); }

    /** Catalogue index of the item with this title. */
    int indexOf (const juce::String& title) const
    {
        // The catalogue is written in list order, so this position is also the entry's place in
        // the served XML. The first of several equal titles wins, and -1 means there is none.
        for (int i = 0; i < (int) items.size(); ++i)
            if (items[(size_t) i].title == title)
                return i;
        return -1;
    }

    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home, tmp;
    juce::MemoryBlock picture;
    juce::File record;
    TestSupport::ScopedEnvironment environment;
    std::atomic<int> catalogueRequests { 0 };
    // Declared last and so destroyed first, before the server, folders and environment it uses.
    std::unique_ptr<TestSupport::ProgramUnderTest> mc;
};
}
