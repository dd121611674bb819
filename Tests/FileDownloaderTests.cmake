# The soak test compares files by SHA-256 (juce::SHA256). Its module is not
# part of the program, so only that module's source is compiled into the test
# (linking the module target would compile juce_core a second time), with the
# framework's module folder to find its header: the model's own include
# folder holds only the model's modules.
if(TARGET FileDownloaderTests)
    target_sources(FileDownloaderTests PRIVATE "${JUCE_MODULES_DIR}/juce_cryptography/juce_cryptography.cpp")
    target_include_directories(FileDownloaderTests PRIVATE "${JUCE_MODULES_DIR}")
    target_compile_definitions(FileDownloaderTests PRIVATE JUCE_MODULE_AVAILABLE_juce_cryptography=1)
endif()
