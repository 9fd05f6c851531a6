// The yardstick for tolvane's start-up: the same kind of window with nothing in it. A QApplication
// and a QMainWindow with an empty central widget, 1280x820 (at least 1000x640), the screen grey,
// the title, centred on the screen, shown.

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare_window"));
    QApplication::setQuitOnLastWindowClosed(true);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(1280, 820);
    window.setMinimumSize(1000, 640);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xF4F4F6));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowTitle(QStringLiteral("핀두마트 사장님"));
    const QRect area = window.screen()->availableGeometry();
    window.move(area.center() - QPoint(640, 410));
    window.show();
    return QApplication::exec();
}
