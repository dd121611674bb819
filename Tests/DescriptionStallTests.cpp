// Descriptions that would stall the message thread, shown by the gallery's
// build path from a folder of their own made at test time: a huge drop
// shadow or LED glow, hundreds of tabs, table columns and slide-menu items,
// dozens of web views. Each is built, painted and left to the message loop;
// the loop must go on turning, the work stays bounded (the suite's time-out
// catches a paint that never ends) and what was refused is named.

#include <gtest/gtest.h>

#include <functional>

#include "MessageLoop.h"
#include "TempFolder.h"
#include "Gallery/GalleryComponent.h"
#include "Gallery/GalleryResources.h"

namespace
{
// The panels are inserted as raw XML without escaping, so attribute values passed down to here
// must not contain single quotes or markup. The size defaults to 800 x 600; the included
// description asks for 400 x 300, the size of the Include parameter that holds it.
juce::String product (const juce::String& panels, int width = 800, int height = 600)
{
    return "<Product Code='STAL' Name='Stall' Width='" + juce::String (width) + "' Height='" + juce::String (height)
         + "'><MainWindow>" + panels + "</MainWindow></Product>";
}

// One name serves as both the ID, behind a prefix, and the Name, which the tab case later uses to
// find a page. Empty parameters give an empty panel.
juce::String panel (const juce::String& name, const juce::String& parameters)
{
    return "<Panel ID='panel_" + name + "' Name='" + name + "' Background=''>" + parameters + "</Panel>";
}

// The index keeps IDs distinct and moves each view 5 pixels to the right: view 0 sits at x 10,
// view 29 at x 155. The default page must be written into the case folder by the case that uses
// it.
juce::String webView (int i, const juce::String& page = "page.html")
{
    return "<Parameter ID='web_" + juce::String (i) + "' Type='CustomWebBrowser' PosX='" + juce::String (10 + i * 5)
         + "' PosY='10' Width='200' Height='100'><CustomWebBrowser src='" + page + "'/></Parameter>";
}

// Calls make with 0 to count - 1 in order and joins the results, so the index doubles as the
// element's position in the document. A count of 0 gives an empty string.
juce::String repeated (int count, const std::function<juce::String (int)>& make)
{
    juce::String text;

    for (int i = 0; i < count; ++i)
        text << make (i);

    return text;
}

// Problems of other kinds are passed over, so a case can expect an exact number of one kind
// whatever else the build reported.
int countProblems (const GalleryComponent& gallery, PluginUI::BuildProblem::Kind kind)
{
    int n = 0;

    for (auto& problem : gallery.getProblems())
        if (problem.kind == kind)
            ++n;

    return n;
}

/** One hostile description: the files of its folder and what must hold once it is shown. */
struct StallCase
{
    // Shown in failure traces and turned into the test's name, so it must still differ from the
    // others once punctuation is dropped.
    const char* name;
    // Runs before the gallery exists and must leave case/description.xml in the folder, because
    // that is the path the test opens.
    std::function<void (const TestSupport::TempFolder& folder)> write;
    // Runs after the paint and a turn of the message loop, while the gallery is still alive. A
    // failed ASSERT in it leaves only this function, not the test around it.
    std::function<void (GalleryComponent& gallery, PluginUI& engine)> check;
};

// The words "a page" are searched for in the web view case, so the two must change together.
const juce::String pageText ("<html><body><p>a page</p></body></html>");

// Built afresh on every call: for the number of tests, for their names and inside each test. The
// order must be the same each time, since a test knows its case only by index.
std::vector<StallCase> stallCases()
{
    using Kind = PluginUI::BuildProblem::Kind;

    return {
        { "a drop shadow of radius 5000 is painted with a bounded radius",
          [] (auto& folder)
          {
              // The first button has only an excessive radius. The second pushes the radius and
              // both offsets to the ends of the int range, one offset negative, so the limits must
              // hold in both directions.
              folder.writeFile ("case/description.xml", product (panel ("P",
                  "<Parameter ID='btn_Shadowed' Type='TextButton' Label='GO' PosX='100' PosY='100' Width='120' Height='40' "
                  "Shadow='0xFF000000,5000,3,3'><TextButton Color='0xFF606060'/></Parameter>"
                  "<Parameter ID='btn_Far' Type='TextButton' Label='FAR' PosX='300' PosY='100' Width='60' Height='30' "
                  "Shadow='0xFF000000,2147483647,2147483647,-2147483647'><TextButton/></Parameter>")));
          },
          [] (GalleryComponent&, PluginUI& engine)
          {
              auto& shadows = engine.getComponentLists().dropShadows;
              ASSERT_EQ (shadows.size(), 2);

              for (auto* shadow : shadows)
              {
                  EXPECT_LE (shadow->shadowRadius, OzmDropShadower::maxRadius);
                  EXPECT_LE (std::abs (shadow->shadowOffset.x), OzmDropShadower::maxOffset);
                  EXPECT_LE (std::abs (shadow->shadowOffset.y), OzmDropShadower::maxOffset);
                  // The shadow may reach past its button by at most one maximum radius on each
                  // side, which bounds the area to be blurred.
                  EXPECT_LE (shadow->getWidth(), shadow->getTarget()->getWidth() + 2 * OzmDropShadower::maxRadius);
              }
          } },

        { "an LED 4000 pixels wide glows with a bounded radius",
          [] (auto& folder)
          {
              folder.writeFile ("case/description.xml", product (panel ("P",
                  "<Parameter ID='led_Huge' Type='LED' PosX='0' PosY='0' Width='4000' Height='4000'><LED Color='0xFFFF0000'/></Parameter>")));
          },
          [] (GalleryComponent&, PluginUI& engine)
          {
              auto& leds = engine.getComponentLists().leds;
              ASSERT_EQ (leds.size(), 1);
              leds[0]->brightness = 1.0f;
              // Equality rather than an upper bound: an LED this large has to land exactly on the
              // limit, so a glow that came out too small would fail as well.
              EXPECT_EQ (leds[0]->getGlowRadius(), OzmRealisticLED::maxGlowRadius);
          } },

        { "500 tabs are all built, each page in the same place",
          [] (auto& folder)
          {
              folder.writeFile ("case/description.xml",
                                "<Product Code='STAL' Name='Stall' Width='800' Height='600' TabHeight='30'><MainWindow>"
                                + repeated (500, [] (int i) { return panel ("TAB " + juce::String (i), {}); })
                                + "</MainWindow></Product>");
          },
          [] (GalleryComponent&, PluginUI& engine)
          {
              auto& tabs = engine.getTabbedComponent();
              ASSERT_EQ (tabs.getNumTabs(), 500);
              // The first page's bounds are the reference for the last one. They must not be
              // empty, or two pages that were never laid out would compare equal.
              const auto first = tabs.getTabContentComponent (0)->getBounds();
              EXPECT_FALSE (first.isEmpty());
              EXPECT_EQ (tabs.getTabContentComponent (499)->getBounds(), first);
              EXPECT_EQ (tabs.getTabContentComponentByTabName ("TAB 321"), tabs.getTabContentComponent (321));

              // Switching to a late tab shows its page where the first one was.
              tabs.setCurrentTabIndex (499);
              EXPECT_TRUE (tabs.getTabContentComponent (499)->isVisible());
              EXPECT_EQ (tabs.getTabContentComponent (499)->getBounds(), first);
          } },

        { "a table of 500 columns lays every column out after the one before",
          [] (auto& folder)
          {
              // Widths cycle from 20 to 26, so a column placed by a fixed step or by its
              // neighbour's width would show up as a wrong position.
              folder.writeFile ("case/description.xml", product (panel ("P",
                  "<Parameter ID='tbl_Wide' Type='TableList' PosX='0' PosY='0' Width='700' Height='300'><TableList>"
                  + repeated (500, [] (int i) { return "<Column Title='C" + juce::String (i) + "' Width='" + juce::String (20 + i % 7) + "'/>"; })
                  + "</TableList></Parameter>")));
          },
          [] (GalleryComponent&, PluginUI& engine)
          {
              auto& tables = engine.getComponentLists().tableLists;
              ASSERT_EQ (tables.size(), 1);
              auto& header = tables[0]->table.getHeader();
              // Passing true counts visible columns only, so a hidden column would fail here.
              ASSERT_EQ (header.getNumColumns (true), 500);

              // Running sum of the widths so far: column 0 starts at 0, column 1 at 20, column 2
              // at 41. After all 500 it is 11494, the total width expected below.
              int x = 0;

              for (int i = 0; i < 500; ++i)
              {
                  const auto position = header.getColumnPosition (i);
                  // ASSERT stops at the first wrong column; one bad offset would otherwise be
                  // reported again for every column after it.
                  ASSERT_EQ (position.getX(), x) << "column " << i;
                  ASSERT_EQ (position.getWidth(), 20 + i % 7) << "column " << i;
                  // The header's child components must follow the column order and sit where the
                  // header says the column is, so both the model and the layout are checked.
                  ASSERT_EQ (header.getChildComponent (i)->getBounds().getX(), x) << "column " << i;
                  x += 20 + i % 7;
              }

              EXPECT_EQ (header.getTotalWidth(), x);
          } },

        { "a slide menu of 500 items places each item once, below the one before",
          [] (auto& folder)
          {
              folder.writeFile ("case/description.xml", product (panel ("P",
                  "<Parameter ID='mnu_Long' Type='SlideMenu' Label='MENU' PosX='0' PosY='0' Width='300' Height='600'>"
                  "<SlideMenu ItemHeight='20' ItemSpacing='10'>"
                  + repeated (500, [] (int i) { return "<Item ID='" + juce::String (i) + "' Text='Item " + juce::String (i) + "'/>"; })
                  + "</SlideMenu></Parameter>")));
          },
          [] (GalleryComponent&, PluginUI& engine)
          {
              auto& menus = engine.getComponentLists().slideMenus;
              ASSERT_EQ (menus.size(), 1);
              auto& menu = *menus[0];
              ASSERT_EQ (menu.entries.size(), 500);

              for (int i = 0; i < 500; ++i)
                  ASSERT_EQ (menu.entries[i]->getBounds(), menu.getEntryBounds (i)) << "item " << i;

              // Taken at the end of the list, where an error that grows with each item would be
              // largest. For ItemHeight 20 and ItemSpacing 10 the expected step is 22 pixels, not
              // 30: the spacing is not simply added.
              EXPECT_EQ (menu.entries[499]->getY() - menu.entries[498]->getY(), 22);
          } },

        { "30 web views: four are built, the others named, none started while building",
          [] (auto& folder)
          {
              folder.writeFile ("case/page.html", pageText);
              folder.writeFile ("case/description.xml", product (panel ("P", repeated (30, [] (int i) { return webView (i); }))));
          },
          [] (GalleryComponent& gallery, PluginUI& engine)
          {
              auto& views = engine.getComponentLists().webBrowsers;
              ASSERT_EQ (views.size(), PluginUI::maxWebViews);
              // Each refused view must be reported separately: with a limit of 4, that is 26
              // problems. The status text below spells out the 4, so it has to follow any change
              // of the limit.
              EXPECT_EQ (countProblems (gallery, Kind::tooManyWebViews), 30 - PluginUI::maxWebViews);
              EXPECT_TRUE (gallery.getStatusText().contains ("more than 4 web views")) << gallery.getStatusText();

              for (auto* view : views)
              {
                  // Checked after the paint and the message loop, so neither of those may start a
                  // view either. The page file must nevertheless already be readable.
                  EXPECT_FALSE (view->hasStarted());
                  EXPECT_TRUE (view->getPageFile().loadFileAsString().contains ("a page"));
              }
          } },

        { "web views of included descriptions count with the including one's",
          [] (auto& folder)
          {
              folder.writeFile ("case/page.html", pageText);
              // Three views here and three in the outer description make six. Either one alone is
              // under the limit of 4, so only a shared count refuses any.
              folder.writeFile ("case/inner.xml", product (panel ("I", repeated (3, [] (int i) { return webView (i); })), 400, 300));
              folder.writeFile ("case/description.xml", product (panel ("P",
                  repeated (3, [] (int i) { return webView (10 + i); })
                  + "<Parameter ID='inc' Type='Include' PosX='0' PosY='200' Width='400' Height='300'><Include File='inner.xml'/></Parameter>")));
          },
          [] (GalleryComponent& gallery, PluginUI& engine)
          {
              auto& lists = engine.getComponentLists();
              ASSERT_EQ (lists.includedEngines.size(), 1);
              // The included engine keeps its own component lists, so the views of both have to be
              // added up.
              EXPECT_EQ (lists.webBrowsers.size() + lists.includedEngines[0]->getComponentLists().webBrowsers.size(),
                         PluginUI::maxWebViews);
              // Two of the six are refused, and the gallery must list them whichever of the two
              // engines met them.
              EXPECT_EQ (countProblems (gallery, Kind::tooManyWebViews), 6 - PluginUI::maxWebViews);
          } },

        { "a web page outside the description's folder is not looked for nor shown",
          [] (auto& folder)
          {
              // Where the page used to be looked for, relative to the working folder.
              folder.writeFile ("case/Source/Resources/outside.html", "<p>CANARY outside</p>");
              folder.writeFile ("outside.html", "<p>CANARY beside the folder</p>");
              (folder / "case/work/dir").createDirectory();
              // Three ways to name a page outside: a bare name that does not exist in the case
              // folder, a step up to the parent, and an absolute path. The last two point at a
              // file that does exist.
              folder.writeFile ("case/description.xml", product (panel ("P",
                  webView (0, "outside.html") + webView (1, "../outside.html") + webView (2, (folder / "outside.html").getFullPathName()))));
          },
          [] (GalleryComponent& gallery, PluginUI& engine)
          {
              auto& views = engine.getComponentLists().webBrowsers;
              // The views are still built, three being under the limit; what they show must not
              // come from either outside file.
              ASSERT_EQ (views.size(), 3);

              for (auto* view : views)
                  EXPECT_FALSE (view->getPageFile().loadFileAsString().contains ("CANARY"));

              EXPECT_EQ (countProblems (gallery, Kind::missingResource), 3) << gallery.getStatusText();
          } },
    };
}

// The parameter is an index into stallCases(). The fixture changes the environment and working
// folder of the whole process, so both are put back after each test.
class DescriptionStallTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        savedTmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        (folder / "tmp").createDirectory();
        // Set before any gallery is built, so that temporary files land in this test's own folder
        // and the count at the end is not disturbed by files from elsewhere.
        setenv ("TMPDIR", (folder / "tmp").getFullPathName().toRawUTF8(), 1);

        // The working folder is two below the case's root, so that
        // ../../Source/Resources would lie inside the case.
        savedCwd = juce::File::getCurrentWorkingDirectory();
        (folder / "case/work/dir").createDirectory();
        (folder / "case/work/dir").setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        // The working folder is left before the folder member is destroyed, which happens only
        // after TearDown.
        savedCwd.setAsCurrentWorkingDirectory();

        // Empty stands for "was not set", the default given when the value was saved.
        if (savedTmp.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", savedTmp.toRawUTF8(), 1);
    }

    TestSupport::TempFolder folder;
    juce::String savedTmp;
    juce::File savedCwd;
};
}

TEST_P (DescriptionStallTest, TheMessageThreadKeepsRunningAndTheWorkIsBounded)
{
    // Kept in a local because c refers into it and its functions are called until the end of the
    // test.
    const auto cases = stallCases();
    const auto& c = cases[(size_t) GetParam()];
    SCOPED_TRACE (c.name);

    c.write (folder);

    {
        // The inner block destroys the gallery, and its views with it, before the leftover pages
        // are counted.
        GalleryComponent gallery (GalleryResources::lookup());
        gallery.showFile (folder / "case/description.xml");

        auto* engine = gallery.getEngine();
        ASSERT_NE (engine, nullptr) << gallery.getStatusText();

        // Everything is painted once, as the window would.
        gallery.setBounds (0, 0, juce::jmin (gallery.getWidth(), 1280), juce::jmin (gallery.getHeight(), 1024));
        // The snapshot paints synchronously on this thread, so an unbounded paint would hang here.
        // The bounds were cut to 1280 x 1024 to keep the image itself from being the large part of
        // the work.
        const auto snapshot = gallery.createComponentSnapshot (gallery.getLocalBounds());
        EXPECT_TRUE (snapshot.isValid());

        // The message loop goes on: a message posted now is handled.
        bool handled = false;
        // callAsync only queues the call; the flag stays false until the loop is pumped on the
        // next line.
        juce::MessageManager::callAsync ([&handled] { handled = true; });
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return handled; }, 10000));

        c.check (gallery, *engine);
    }

    // Whatever the views wrote goes with them.
    EXPECT_EQ (juce::File (WebPageFile::getTempPath()).getNumberOfChildFiles (juce::File::findFiles, "*.html"), 0);
}

// Range leaves out its end, so the indexes run from 0 to size - 1 and a case added to the list
// gets its test without a change here.
INSTANTIATE_TEST_SUITE_P (Hostile, DescriptionStallTest, ::testing::Range (0, (int) stallCases().size()),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores in a test
                              // name, so other characters are dropped and spaces replaced: "an LED
                              // 4000 pixels wide" becomes "an_LED_4000_pixels_wide".
                              auto name = juce::String (stallCases()[(size_t) info.param].name)
                                              .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                              .upToFirstOccurrenceOf (":", false, false);
                              return name.replaceCharacter (' ', '_').toStdString();
                          });
