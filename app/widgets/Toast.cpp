/*
 * Shows a short message over a window for a set time. Each window has at most one toast made
 * through show(): it is a direct child found by its object name, created at the first message and
 * then reused, hidden rather than deleted when its timer ends. Its place depends on both the text
 * and the window's size, so _place() runs for each message and each time the window is resized.
 */
#include "Toast.h"

#include "Accessible.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
const char *const toastName = "toast";
}

// `look` is kept by address and must outlive the toast; `window` must not be null.
Toast::Toast(const theme::ToastStyle &look, QWidget *window) : QWidget(window), _look(&look) {
    accessible::install();
    setObjectName(QLatin1StringView(toastName));
    // Taps go through to whatever lies beneath the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer); // a coarse timer may end it up to 5 % early
    connect(_timer, &QTimer::timeout, this, &QWidget::hide);
    // A child gets no event of its own when its parent is resized, so the toast watches the
    // window.
    window->installEventFilter(this);
}

Toast *Toast::show(QWidget *anywhere, const QString &text) {
    QWidget *window = anywhere->window();
    auto *toast = window->findChild<Toast *>(QLatin1StringView(toastName), Qt::FindDirectChildrenOnly);
    if (!toast)
        toast = new Toast(theme::current().toast, window);
    // Must be worked out before _text is overwritten. A visible toast does not appear anew, so a
    // changed text needs its own announcement; the same text again only extends the time.
    const bool replaced = toast->isVisible() && toast->_text != text;
    toast->_text = text;
    toast->setAccessibleName(text); // an alert: read out when it shows
    if (replaced)
        accessible::nameChanged(toast);
    toast->_place();
    // Brings it above siblings added since it was created.
    toast->raise();
    // Qualified because the static show() hides QWidget's.
    toast->QWidget::show();
    toast->update();
    // Starting a running timer restarts it, so the latest message gets its full time.
    toast->_timer->start(toast->_look->durationMs);
    return toast;
}

// A toast whose time is over still exists but is hidden, and counts as none.
Toast *Toast::shown(QWidget *anywhere) {
    auto *toast = anywhere->window()->findChild<Toast *>(QLatin1StringView(toastName), Qt::FindDirectChildrenOnly);
    return toast && toast->isVisible() ? toast : nullptr;
}

void Toast::_place() {
    const QWidget *window = parentWidget();
    const QFontMetricsF fm(_look->font);
    const int inner = _look->maxWidth - _look->padding.left() - _look->padding.right();
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, inner, 1000), Qt::AlignCenter | Qt::TextWordWrap, _text);
    // The box hugs the wrapped text: a text 100 wide with paddings of 16 gives 132, and in a
    // window 400 wide it starts at 134.
    const int w = int(std::ceil(textBox.width())) + _look->padding.left() + _look->padding.right();
    const int h = int(std::ceil(textBox.height())) + _look->padding.top() + _look->padding.bottom();
    setGeometry((window->width() - w) / 2, window->height() - _look->bottomOffset - h, w, h);
}

bool Toast::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    // The resize is only observed; the event goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_look->background);
    p.drawRoundedRect(QRectF(rect()), _look->radius, _look->radius);
    p.setFont(_look->font);
    p.setPen(_look->foreground);
    // Must use the same flags as the measuring in _place(), or the lines could break differently
    // and not fit the box.
    p.drawText(rect().marginsRemoved(_look->padding), Qt::AlignCenter | Qt::TextWordWrap, _text);
}
