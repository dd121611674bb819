# The soak test compares files by SHA-256 (juce::SHA256). Its module is not
# part of the program, so only that module's source is compiled into the test
# (linking the module target would compile juce_core a second time).
if(TARGET FileDownloaderTests)
    target_sources(FileDownloaderTests PRIVATE "${JUCE_MODULES_DIR}/juce_cryptography/juce_cryptography.cpp")
endif()
