// The references of the start-up benchmark, built with the same compiler, flags and Qt as the
// program: a window of the main window's client size showing one line of text (any real window
// shows text, which costs the font set-up), or with --empty, showing nothing at all.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(592, 379);
    if (argc < 2 || std::strcmp(argv[1], "--empty") != 0) (new QLabel("Bare window", &window))->move(8, 8);
    window.show();
    return QApplication::exec();
}
