/*
 * Builds the program's objects at start and takes them down at the end. The model comes first,
 * then the window with its content, then the automatic install if a product was named, since each
 * uses those before it. Closing the window, a quit from the system and the end of an automatic
 * install all go through systemRequestedQuit().
 */
#include "App/TarnwickApplication.h"
#include "App/AutomaticInstall.h"
#include "MainWindow/MainComponent.h"
#include "Model/InstallerModel.h"

// Defined here because the header only declares the model and automatic install classes, and
// unique_ptr needs the complete types to delete them.
TarnwickApplication::TarnwickApplication() = default;
TarnwickApplication::~TarnwickApplication() = default;

const juce::String TarnwickApplication::getApplicationName()    { return "Tarnwick"; }
const juce::String TarnwickApplication::getApplicationVersion() { return "1.0.2"; }
bool TarnwickApplication::moreThanOneInstanceAllowed()          { return true; }

juce::String TarnwickApplication::makeWindowTitle (const juce::String& productName, bool hasEngine)
{
    return (hasEngine ? productName : juce::String ("Tarnwick")) + " v." + "1.0.2";
}

void TarnwickApplication::initialise (const juce::String&)
{
    const auto arguments = getCommandLineParameterArray();
    // Further arguments are ignored, so a product name with spaces has to arrive as one quoted
    // argument. An empty one gives an ordinary start.
    const auto productName = arguments.isEmpty() ? juce::String() : arguments[0];

    // The automatic install downloads to the temporary folder, whatever the settings say.
    model = std::make_unique<InstallerModel> (productName.isEmpty());
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    auto* content = new MainComponent (*model);
    // The window now owns the content and takes its size. The plain pointer stays usable below for
    // as long as the window lives.
    mainWindow->setContentOwned (content, true);

    if (productName.isNotEmpty())
    {
        automaticInstall = std::make_unique<AutomaticInstall> (*model, productName, AutomaticInstall::Window {
            [content] (const UserMessage& message) { content->showMessage (message); },
            [content] { return content->isShowingMessage(); },
            [content] { content->setInstallSwitch (true); } });

        automaticInstall->onEnd = [this] (int exitStatus)
        {
            // The status is set before quitting, because JUCE returns it from main once the
            // message loop has ended.
            setApplicationReturnValue (exitStatus);
            systemRequestedQuit();
        };
    }

    auto* engine = content->getUI();
    mainWindow->setName (makeWindowTitle (engine != nullptr ? engine->productName : juce::String(),
                                          engine != nullptr));

    mainWindow->setResizable (false, false);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);
}

void TarnwickApplication::shutdown()
{
    // The automatic install goes first: its destructor still calls the model, and its callbacks
    // hold the window's content. The content in turn refers to the model.
    automaticInstall = nullptr;
    mainWindow = nullptr;
    model = nullptr;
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
