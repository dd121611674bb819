#include "App/TarnwickApplication.h"
#include "MainWindow/MainComponent.h"

const juce::String TarnwickApplication::getApplicationName()    { return "Tarnwick"; }
const juce::String TarnwickApplication::getApplicationVersion() { return "1.0.2"; }
bool TarnwickApplication::moreThanOneInstanceAllowed()          { return true; }

juce::String TarnwickApplication::makeWindowTitle (const juce::String& productName, bool hasEngine)
{
    return (hasEngine ? productName : juce::String ("Tarnwick")) + " v." + "1.0.2";
}

void TarnwickApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    auto* content = new MainComponent();
    mainWindow->setContentOwned (content, true);

    auto* engine = content->getUI();
    mainWindow->setName (makeWindowTitle (engine != nullptr ? engine->productName : juce::String(),
                                          engine != nullptr));

    mainWindow->setResizable (false, false);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);
}

void TarnwickApplication::shutdown()
{
    mainWindow = nullptr;
}

void TarnwickApplication::systemRequestedQuit()
{
    quit();
}

void TarnwickApplication::anotherInstanceStarted (const juce::String&) {}

//==============================================================================
TarnwickApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel()
                          .findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton,
                      true)
{
    setUsingNativeTitleBar (true);
}

void TarnwickApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
