/*
 * Checks that the build embeds Tarnwick_xml as binary data with some content.
 */
#include <gtest/gtest.h>
#include <BinaryData.h>
#include "App/TarnwickApplication.h"

TEST (Smoke, ResourcesAreEmbedded)
{
    int size = 0;
    EXPECT_NE (BinaryData::getNamedResource ("Tarnwick_xml", size), nullptr);
    EXPECT_GT (size, 0);
}
