#include "Network/FileTransfer.h"

// What every platform's form shares; the forms themselves are in
// FileTransfer_curl.cpp and FileTransfer_mac.mm.

bool FileTransfer::isSendableHeaderLine (const juce::String& line)
{
    return line.containsChar (':') && line.length() <= 1024 && ! line.containsAnyOf ("\r\n");
}
