/*
 * Gives each test its own temporary folder as the XDG config home, captures message box texts and
 * builds the forms after BeforeCreate; TearDown destroys the forms, drops the handler and removes
 * the folder.
 */
#include "MainWindowTest.h"

#include <cstdlib>

void MainWindowTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tintara-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer.
    tempDir_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(tempDir_ / "config");
    setenv("XDG_CONFIG_HOME", (tempDir_ / "config").c_str(), 1);
    Application->Initialize();
    Application->Title = "Tintara";
    Application->SetMessageBoxHandler([this](const std::string&, const std::string& text) { messages.push_back(text); });
    BeforeCreate();
    Application->CreateForm(FormMain);
    Application->CreateForm(FormAbout);
}

void MainWindowTest::TearDown()
{
    Application->DestroyForms();
    Application->SetMessageBoxHandler(nullptr);
    FormMain = nullptr;
    FormAbout = nullptr;
    std::filesystem::remove_all(tempDir_);
}
