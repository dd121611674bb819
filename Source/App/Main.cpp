#include "App/TarnwickApplication.h"
#include "Widgets/WebViewHelper.h"

// The program's entry point: the web view's helper process, when this start is
// one, is handed over first; otherwise JUCE creates the one TarnwickApplication
// and runs it.
int main (int argc, char* argv[])
{
    WebViewHelper::runIfAsked (argc, argv);

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new TarnwickApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
