// The honest floor for tolvane's first frame: a plain Qt Widgets program that shows the same first
// screen without any of the program's machinery (no theme, no services, no session, no platform
// layer): the window of 1280x820 (at least 1000x640) on the screens' grey, the bundled Korean
// typeface registered from its files, the title and the line, two line edits, a filled button in
// the brand green and the note under it, centred in a column of 380, each text in the size and
// weight the sign-in screen draws it in (every size and weight is a face that Qt sets up before it
// can measure or draw). What any Qt program showing this form pays.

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
    // A font as the sign-in screen has it: pixels and weight.
    auto font = [](qreal px, int weight) {
        QFont f(QStringLiteral("Pretendard"));
        if (px == int(px))
            f.setPixelSize(int(px));
        else
            f.setPointSizeF(px * 72.0 / 96.0);
        f.setWeight(QFont::Weight(weight));
        return f;
    };
    QApplication::setFont(font(15, 500));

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
    title->setFont(font(30, 900));
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title);
    auto *line = new QLabel(QStringLiteral("계산대에 두고 주문을 받는 프로그램이에요."), column);
    line->setFont(font(16, 500));
    line->setAlignment(Qt::AlignHCenter);
    col->addWidget(line);
    for (const QString &hint : {QStringLiteral("아이디"), QStringLiteral("비밀번호")}) {
        auto *field = new QLineEdit(column);
        field->setFont(font(16.5, 500)); // what the empty field shows: its label
        field->setPlaceholderText(hint);
        field->setMinimumHeight(52);
        col->addWidget(field);
    }
    auto *button = new QPushButton(QStringLiteral("로그인"), column);
    button->setMinimumHeight(50);
    button->setFont(font(18, 900));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #0B8F55; color: white; border: none; "
                                         "border-radius: 12px; }"));
    col->addWidget(button);
    auto *note = new QLabel(QStringLiteral("계정은 핀두로드와 계약할 때 받습니다.\n잊으셨으면 문의해 주세요."), column);
    note->setFont(font(14, 500));
    note->setAlignment(Qt::AlignHCenter);
    col->addWidget(note);
    rows->addWidget(column, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    window.setCentralWidget(page);

    const QRect area = window.screen()->availableGeometry();
    window.move(area.center() - QPoint(640, 410));
    window.show();
    return QApplication::exec();
}
