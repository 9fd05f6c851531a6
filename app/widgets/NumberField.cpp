#include "NumberField.h"

#include "widgets/Text.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

NumberField::NumberField(const QString &unit, const theme::NumberFieldStyle &look, QWidget *parent)
    : FieldFrame(look, look.font, look.text, QColor(), parent) {
    setFixedSize(look.width, look.height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(look.paddingH, 0, look.paddingH, 0);
    row->setSpacing(look.unitGap);
    edit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit()->setInputMethodHints(Qt::ImhDigitsOnly); // the number keyboard where there is one
    edit()->setAccessibleName(unit);
    row->addWidget(edit(), 1);
    _unit = ui::label(unit, look.unitFont, look.unit, this);
    row->addWidget(_unit);
    connect(edit(), &QLineEdit::returnPressed, this, [this] {
        const qint64 value = read(edit()->text());
        edit()->setModified(false);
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
    if (!edit()->isModified())
        return std::nullopt;
    const qint64 value = read(edit()->text());
    edit()->setModified(false);
    if (value == _filled)
        return std::nullopt;
    _filled = value;
    return value;
}

void NumberField::fill(qint64 value) {
    if (edit()->hasFocus() && edit()->isModified())
        return; // the owner is typing: the text stays until it is committed
    _filled = value;
    const QString text = QString::number(value);
    if (edit()->text() != text)
        edit()->setText(text);
    edit()->setModified(false);
}

// Leaving the field commits a changed value; the window losing the keyboard or a context menu
// opening does not leave it.
void NumberField::editFocusChanged(QFocusEvent *event) {
    const auto reason = event->reason();
    if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        if (const std::optional<qint64> value = takeTyped())
            Q_EMIT committed(*value);
    }
}

void NumberField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p, rect());
}
