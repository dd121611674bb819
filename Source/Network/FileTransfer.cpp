#include "Network/FileTransfer.h"

// What does not depend on libcurl; the transfer itself is in FileTransfer_curl.cpp.

bool FileTransfer::isSendableHeaderLine (const juce::String& line)
{
    return line.containsChar (':') && line.length() <= 1024 && ! line.containsAnyOf ("\r\n");
}
