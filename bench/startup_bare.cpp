// The least a Qt Widgets program does to show a window of the editor's size.
#include "FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 900);
    new FirstPaint(&window);
    window.show();
    return app.exec();
}
