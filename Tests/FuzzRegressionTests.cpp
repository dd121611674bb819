#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "FuzzEntryPoints.h"

// Every seed and every kept input of the fuzz targets, run through the same
// entry points in the normal build (with its sanitizers): inputs that once
// crashed stay fixed.

namespace
{
void runEvery (const char* target, int (*entryPoint) (const std::uint8_t*, std::size_t))
{
    int numInputs = 0;

    for (auto* folder : { "corpus", "regressions" })
    {
        const juce::File dir (juce::String (TARNWICK_FUZZ_DIR) + "/" + folder + "/" + target);

        for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock data;
            ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
            SCOPED_TRACE (file.getFullPathName().toStdString());
            EXPECT_EQ (entryPoint (static_cast<const std::uint8_t*> (data.getData()), data.getSize()), 0);
            ++numInputs;
        }
    }

    EXPECT_GT (numInputs, 0) << "no inputs for " << target;
}
}

TEST (FuzzInputs, Catalogue)      { runEvery ("catalogue", FuzzEntryPoints::catalogue); }
TEST (FuzzInputs, InfoPlist)      { runEvery ("info_plist", FuzzEntryPoints::infoPlist); }
TEST (FuzzInputs, PictureHeader)  { runEvery ("picture_header", FuzzEntryPoints::pictureHeader); }
TEST (FuzzInputs, UIDescription)  { runEvery ("ui_description", FuzzEntryPoints::uiDescription); }
