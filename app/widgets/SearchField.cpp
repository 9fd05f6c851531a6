/*
 * Lays a line edit, a painted search icon and a clear button out inside the frame that FieldFrame
 * paints. The edit's textChanged signal decides whether the button shows, and a press on the
 * button empties the edit, which hides the button again through that same signal. resizeEvent
 * reads the button's width, so the button has to be created in the constructor.
 */
#include "SearchField.h"

#include "widgets/Icons.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace {

// The clear button: the close icon on a round ground that darkens under the pointer.
class ClearButton final : public QWidget {
public:
    // The style is kept by address, not copied, so it must outlive the button.
    ClearButton(const theme::SearchFieldStyle &look, QWidget *parent) : QWidget(parent), _look(&look) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which is when
        // underMouse() in paintEvent changes.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QStringLiteral("지우기"));
        setFixedSize(look.iconSize + 8, look.iconSize + 8);
    }
    std::function<void()> onPress;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme::withAlpha(_look->clearIcon, 0.1));
            p.drawEllipse(QRectF(rect()));
        }
        // The icon is 4 smaller than iconSize and the widget 8 larger: an iconSize of 20 gives a
        // 28 pixel ground, a 16 pixel icon and 6 pixels around it.
        const int s = _look->iconSize - 4;
        p.drawPixmap((width() - s) / 2, (height() - s) / 2,
                     icons::pixmap(Icon::close, s, _look->clearIcon, devicePixelRatioF()));
    }
    void mousePressEvent(QMouseEvent *e) override {
        // Accepted for every mouse button, so a right click does not go on to the field
        // underneath.
        e->accept();
        if (e->button() == Qt::LeftButton && onPress)
            onPress();
    }

private:
    const theme::SearchFieldStyle *_look;
};

} // namespace

SearchField::SearchField(const QString &hint, const theme::SearchFieldStyle &look, QWidget *parent)
    : FieldFrame(look, look.font, look.text, look.hint, parent), _look(&look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit()->setPlaceholderText(hint);
    edit()->setAccessibleName(hint);

    auto *clear = new ClearButton(look, this);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->onPress = [this] {
        edit()->clear();
        edit()->setFocus(Qt::MouseFocusReason);
    };
    // textChanged reports changes only, so the starting state has to be set by hand.
    clear->hide();
    _clear = clear;
    connect(edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { _clear->setVisible(!text.isEmpty()); });
}

QString SearchField::text() const { return edit()->text(); }

QSize SearchField::sizeHint() const { return {_look->width, _look->height}; }

void SearchField::resizeEvent(QResizeEvent *) {
    // Room for the button is kept even while it is hidden, so the text does not shift when it
    // appears. With paddingH 12, iconSize 20 and iconGap 8, left is 40; the 28 pixel button makes
    // right 6 + 28 + 4 = 38, and a 240 pixel field leaves 162 for the edit.
    const int left = _look->paddingH + _look->iconSize + _look->iconGap;
    const int right = _look->paddingH / 2 + _clear->width() + 4;
    const int h = edit()->sizeHint().height();
    edit()->setGeometry(left, (height() - h) / 2, width() - left - right, h);
    _clear->move(width() - _look->paddingH / 2 - _clear->width(), (height() - _clear->height()) / 2);
}

void SearchField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p, rect());
    p.drawPixmap(_look->paddingH, (height() - _look->iconSize) / 2,
                 icons::pixmap(Icon::search, _look->iconSize, _look->icon, devicePixelRatioF()));
}
