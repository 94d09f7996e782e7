#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovrin"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ovrin"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
