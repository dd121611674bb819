#pragma once

#include "ScopedEnvironment.h"
#include "TempFolder.h"

namespace TestSupport
{
/** A fresh folder that TMPDIR names while the object lasts: what the code
    under test writes below the system's temporary directory (the web views'
    page files, for one) goes there and is deleted with it, so a test leaves
    nothing in the machine's own temporary directory. */
class OwnTemporaryDirectory  : public TempFolder
{
public:
    OwnTemporaryDirectory() = default;

private:
    // Made after the folder and gone before it: TMPDIR is given back first.
    ScopedEnvironment environment { { "TMPDIR", getFile().getFullPathName() } };

    JUCE_DECLARE_NON_COPYABLE (OwnTemporaryDirectory)
};
}
