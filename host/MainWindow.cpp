#include "MainWindow.h"

#include "GeneratedPlugins.h"
#include "ui_MainWindow.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), _ui(std::make_unique<Ui::MainWindow>()) {
    _ui->setupUi(this);
    // The frame as laid out in the interface resource.
    const QRect frame = geometry();
    // The content view that hosts the library's screens.
    setCentralWidget(_ui->content);
    // The frame back as it was, and redisplay.
    setGeometry(frame);
    update();
    // The platform services that the library calls.
    RegisterGeneratedPlugins(this);
}

MainWindow::~MainWindow() = default;
