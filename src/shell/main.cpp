// Tintara's entry: the application object, the main window and the about box.
#include "Exception.h"
#include "Messages.h"
#include "UnitAbout.h"
#include "UnitMain.h"

int main(int argc, char* argv[])
{
    try {
        Application->Initialize(argc, argv);
        Application->Title = Msg::ApplicationTitle;
        Application->CreateForm(FormMain);
        Application->CreateForm(FormAbout);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    Application->Finalize();
    return 0;
}
