// The honest floor for tolvane's first frame: a plain Qt Widgets program that shows the same first
// screen without any of the program's machinery (no theme, no services, no session, no platform
// layer): the window of 1280x820 (at least 1000x640) on the screens' grey, the bundled Korean
// typeface registered from its files, the title and the line, two line edits and a filled button in
// the brand green, centred in a column of 380. What any Qt program showing this form pays.

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plain_form"));
    QApplication::setQuitOnLastWindowClosed(true);
    for (const char *weight : {"Regular", "SemiBold", "Bold", "ExtraBold", "Black"})
        QFontDatabase::addApplicationFont(QStringLiteral(FONT_DIR "/Pretendard-%1.otf").arg(QLatin1String(weight)));
    QApplication::setFont(QFont(QStringLiteral("Pretendard"), 11));

    QMainWindow window;
    window.resize(1280, 820);
    window.setMinimumSize(1000, 640);
    window.setWindowTitle(QStringLiteral("핀두마트 사장님"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xF4F4F6));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    rows->addStretch(1);
    auto *column = new QWidget(page);
    column->setFixedWidth(380);
    auto *col = new QVBoxLayout(column);
    auto *title = new QLabel(QStringLiteral("핀두마트 사장님"), column);
    QFont titleFont(QStringLiteral("Pretendard"), 26);
    titleFont.setWeight(QFont::Black);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title);
    auto *line = new QLabel(QStringLiteral("계산대에 두고 주문을 받는 프로그램이에요."), column);
    line->setAlignment(Qt::AlignHCenter);
    col->addWidget(line);
    for (const QString &hint : {QStringLiteral("아이디"), QStringLiteral("비밀번호")}) {
        auto *field = new QLineEdit(column);
        field->setPlaceholderText(hint);
        field->setMinimumHeight(52);
        col->addWidget(field);
    }
    auto *button = new QPushButton(QStringLiteral("로그인"), column);
    button->setMinimumHeight(50);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #0B8F55; color: white; border: none; "
                                         "border-radius: 12px; font-size: 18pt; font-weight: 900; }"));
    col->addWidget(button);
    rows->addWidget(column, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    window.setCentralWidget(page);

    const QRect area = window.screen()->availableGeometry();
    window.move(area.center() - QPoint(640, 410));
    window.show();
    return QApplication::exec();
}
