#include "NumberField.h"

#include "widgets/Text.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

NumberField::NumberField(const QString &unit, const theme::NumberFieldStyle &look, QWidget *parent)
    : QWidget(parent), _look(&look) {
    setFixedSize(look.width, look.height);
    setCursor(Qt::IBeamCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(look.paddingH, 0, look.paddingH, 0);
    row->setSpacing(look.unitGap);
    _edit = new QLineEdit(this);
    _edit->setStyleSheet(Rada::theme().lineEditSheet()); // the field paints the box
    _edit->setFrame(false);
    _edit->setFont(look.font);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _edit->setInputMethodHints(Qt::ImhDigitsOnly); // the number keyboard where there is one
    _edit->setAccessibleName(unit);
    ui::setTextColor(_edit, look.text);
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    _unit = ui::label(unit, look.unitFont, look.unit, this);
    row->addWidget(_unit);
    setFocusProxy(_edit);
    connect(_edit, &QLineEdit::returnPressed, this, [this] {
        const qint64 value = read(_edit->text());
        _edit->setModified(false);
        Q_EMIT committed(value); // also when it equals the current value
    });
}

qint64 NumberField::read(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<qint64> NumberField::takeTyped() {
    if (!_edit->isModified())
        return std::nullopt;
    const qint64 value = read(_edit->text());
    _edit->setModified(false);
    if (value == _filled)
        return std::nullopt;
    _filled = value;
    return value;
}

void NumberField::fill(qint64 value) {
    if (_edit->hasFocus() && _edit->isModified())
        return; // the owner is typing: the text stays until it is committed
    _filled = value;
    const QString text = QString::number(value);
    if (_edit->text() != text)
        _edit->setText(text);
    _edit->setModified(false);
}

bool NumberField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
        // Leaving the field commits a changed value; the window losing the keyboard or a context
        // menu opening does not leave it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            if (const std::optional<qint64> value = takeTyped())
                Q_EMIT committed(*value);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumberField::mousePressEvent(QMouseEvent *e) {
    _edit->setFocus(Qt::MouseFocusReason);
    e->accept();
}

void NumberField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const qreal bw = focused ? _look->focusBorderWidth : _look->borderWidth;
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(focused ? _look->focusBorder : _look->border, bw));
    p.setBrush(_look->fill);
    p.drawRoundedRect(box, _look->radius, _look->radius);
}
