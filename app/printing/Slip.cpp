/*
 * Turns an order into a list of blocks and paints them one under another. `measureOf` gives the
 * paper's sizes, `Builder` lays texts out in the device's pixels, and `blocksOf` decides which
 * lines appear and in what order. `Slip::printOn` needs the blocks' heights before it can choose a
 * roll's page length, so layout comes first, then the page size, and only then the painter begins.
 * Positions are in device pixels from there on, with millimetres converted through `Builder::mm`.
 */
#include "Slip.h"

#include "Fonts.h"
#include "models/Money.h"
#include "models/When.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace {

// Sizes of one paper: in millimetres, and the type in points.
struct Measure {
    double paperWidth;
    double printable; // the width printed on, centred
    double top;       // above the slip
    double bottom;    // below it: the tear-off on a roll, the margin on a sheet
    double base;      // the type of most lines
    double title;     // the mart's name
    double total;     // the sum to pay
};

// The side margins follow from the first two numbers: (80 - 72) / 2 leaves 4 mm on each side of
// the wide roll, (58 - 48) / 2 leaves 5 mm on the narrow one and (210 - 180) / 2 leaves 15 mm on a
// sheet. `roll80` leaves the switch and takes the last return, as would a value outside the enum.
Measure measureOf(Paper paper) {
    switch (paper) {
    case Paper::roll58:
        return {58, 48, 3, 12, 8.5, 12, 10.5};
    case Paper::a4:
        return {210, 180, 15, 15, 11, 18, 14};
    case Paper::roll80:
        break;
    }
    return {80, 72, 3, 12, 10, 14, 12};
}

constexpr double a4Height = 297;

// One laid-out part of the slip, painted at a top-left point; its height in device pixels.
struct Block {
    // Fixed when the block is made, so the heights can be summed and page breaks chosen before
    // anything is painted.
    qreal height = 0;
    // Holds its layouts by shared pointer or its numbers by value, so copies of the block stay
    // paintable after the `Builder` call that made it has returned.
    std::function<void(QPainter &, QPointF)> paint;
};

// Measures everything for one device, which must outlive the builder because only a reference is
// kept. The same scale serves both directions and comes from the horizontal resolution: at 254
// dots per inch a millimetre is 10 pixels, so the 72 mm of the wide roll become a width of 720.
class Builder {
public:
    Builder(const QPaintDevice &device, const Measure &m)
        : _device(device), _pxPerMm(device.logicalDpiX() / 25.4), _width(m.printable * _pxPerMm),
          _base(font(m.base, QFont::Normal)), _bold(font(m.base, QFont::Bold)),
          _small(font(m.base * 0.8, QFont::Normal)), _title(font(m.title, QFont::ExtraBold)),
          _total(font(m.total, QFont::ExtraBold)) {}

    qreal mm(double v) const { return v * _pxPerMm; }
    qreal width() const { return _width; }
    const QFont &base() const { return _base; }
    const QFont &bold() const { return _bold; }
    const QFont &small() const { return _small; }
    const QFont &title() const { return _title; }
    const QFont &total() const { return _total; }

    // `text` wrapped within `width`, aligned; the first `boldChars` characters in bold.
    std::shared_ptr<QTextLayout> layout(const QString &text, const QFont &f, qreal width,
                                        Qt::Alignment align = Qt::AlignLeft, int boldChars = 0) const {
        // Given the device, the layout measures its point sizes at the printer's resolution and
        // not the screen's, which keeps line breaks and heights true to what is painted.
        auto l = std::make_shared<QTextLayout>(text, f, const_cast<QPaintDevice *>(&_device));
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        l->setTextOption(option);
        if (boldChars > 0) {
            QTextLayout::FormatRange range;
            range.start = 0;
            range.length = boldChars;
            // Only the weight is set; family and size still come from `f`.
            range.format.setFontWeight(QFont::Bold);
            l->setFormats({range});
        }
        l->beginLayout();
        qreal y = 0;
        // `createLine` returns an invalid line once the text is used up. Each line starts where
        // the one before it ended, so `y` grows by the real line heights.
        for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        l->endLayout();
        return l;
    }
    static qreal heightOf(const QTextLayout &l) { return l.boundingRect().height(); }
    qreal advance(const QString &text, const QFont &f) const {
        return QFontMetricsF(f, &_device).horizontalAdvance(text);
    }
    qreal lineHeight(const QFont &f) const { return QFontMetricsF(f, &_device).height(); }

    Block text(const QString &t, const QFont &f, Qt::Alignment align = Qt::AlignLeft, int boldChars = 0) const {
        auto l = layout(t, f, _width, align, boldChars);
        return {heightOf(*l), [l](QPainter &p, QPointF at) { l->draw(&p, at); }};
    }

    // A label and its amount: the label wraps, the amount stands at the right end.
    Block pair(const QString &label, const QString &amount, const QFont &f) const {
        // The amount is measured first and the label gets what remains: on a 72 mm width an amount
        // of 15 mm leaves 72 - 15 - 2 = 55 mm. The label is never given less than 10 mm, even
        // beside a very long amount.
        const qreal right = advance(amount, f);
        const qreal gap = mm(2);
        auto l = layout(label, f, std::max<qreal>(_width - right - gap, mm(10)), Qt::AlignLeft);
        // The spare pixel keeps rounding from wrapping the amount onto a second line. Painting
        // starts one pixel further left to match, so the right edge still falls on the full width.
        auto a = layout(amount, f, right + 1, Qt::AlignRight);
        const qreal w = _width;
        return {std::max(heightOf(*l), heightOf(*a)), [l, a, w, right](QPainter &p, QPointF at) {
                    l->draw(&p, at);
                    a->draw(&p, at + QPointF(w - right - 1, 0));
                }};
    }

    // An order line: an empty box to tick by hand, the count, the name and size (wrapping), the price.
    Block item(qint64 count, const QString &name, qint64 amount) const {
        const qreal box = lineHeight(_base) * 0.72;
        const qreal gap = mm(1.5);
        const QString countText = QString::number(count);
        // At least two digits of room, so the names after a count of 2 and a count of 99 start at
        // the same place. A count of 100 widens the column for its own line only.
        const qreal countWidth = std::max(advance(countText, _bold), advance(QStringLiteral("99"), _bold));
        const QString price = money::won(amount);
        const qreal priceWidth = advance(price, _base);
        const qreal nameX = box + gap + countWidth + gap;
        auto n = layout(name, _base, std::max<qreal>(_width - nameX - gap - priceWidth, mm(10)));
        auto c = layout(countText, _bold, countWidth + 1, Qt::AlignRight);
        auto a = layout(price, _base, priceWidth + 1, Qt::AlignRight);
        const qreal w = _width;
        const qreal first = lineHeight(_base);
        const qreal pen = mm(0.25);
        // The first line's height is the least the item takes, and box, count and price stay on
        // that line however far the name wraps.
        return {std::max(heightOf(*n), first), [=](QPainter &p, QPointF at) {
                    p.save();
                    p.setPen(QPen(Qt::black, pen));
                    p.setBrush(Qt::NoBrush);
                    // A stroke is centred on its outline, so moving in by half the pen and
                    // shrinking by a whole one keeps the box within its reserved square.
                    p.drawRect(QRectF(at.x() + pen / 2, at.y() + (first - box) / 2, box - pen, box - pen));
                    p.restore();
                    c->draw(&p, at + QPointF(box + gap - 1, 0));
                    n->draw(&p, at + QPointF(nameX, 0));
                    a->draw(&p, at + QPointF(w - priceWidth - 1, 0));
                }};
    }

    // A thin line across, with room above and below.
    Block rule() const {
        const qreal room = mm(1.6);
        const qreal pen = mm(0.2);
        const qreal w = _width;
        // The line runs through the middle of 1.6 mm above and 1.6 mm below, 3.2 mm in all.
        return {2 * room, [=](QPainter &p, QPointF at) {
                    p.save();
                    p.setPen(QPen(Qt::black, pen, Qt::DashLine));
                    p.drawLine(QPointF(at.x(), at.y() + room), QPointF(at.x() + w, at.y() + room));
                    p.restore();
                }};
    }

    Block gap(double millimetres) const {
        return {mm(millimetres), [](QPainter &, QPointF) {}};
    }

private:
    static QFont font(double points, QFont::Weight weight) {
        QFont f(fonts::pretendard);
        f.setPointSizeF(points);
        f.setWeight(weight);
        return f;
    }

    const QPaintDevice &_device;
    // Declared ahead of `_width` because members are initialised in declaration order and the
    // width is computed from this scale.
    const qreal _pxPerMm;
    const qreal _width;
    const QFont _base, _bold, _small, _title, _total;
};

QList<Block> blocksOf(const Printing::Job &job, const Builder &b) {
    const RadaOrder &o = job.order;
    QList<Block> out;
    out << b.text(job.mart.isEmpty() ? QStringLiteral("우리 마트") : job.mart, b.title(), Qt::AlignHCenter);
    if (job.again)
        out << b.text(QStringLiteral("다시 인쇄"), b.small(), Qt::AlignHCenter);
    out << b.gap(1.5);
    out << b.pair(o.no(), when::monthDayTime(o.createdAt), b.bold());
    out << b.gap(1);
    if (o.pickup) {
        out << b.text(QStringLiteral("직접 수령"), b.bold());
    } else {
        const QString label = QStringLiteral("배달  ");
        // The label's length marks the bold part: two syllables and two spaces make the first 4
        // characters bold, and the address after them stays in normal weight.
        out << b.text(label + o.address, b.base(), Qt::AlignLeft, int(label.size()));
    }
    if (const QString who = o.recipientLine(); !who.isEmpty()) {
        const QString label = QStringLiteral("받는 분  ");
        out << b.text(label + who, b.base(), Qt::AlignLeft, int(label.size()));
    }
    // A memo of nothing but blanks prints no line.
    if (!o.memo.trimmed().isEmpty()) {
        const QString label = QStringLiteral("요청  ");
        out << b.text(label + o.memo.trimmed(), b.base(), Qt::AlignLeft, int(label.size()));
    }
    out << b.rule();
    for (const OrderItem &item : o.items) {
        // Parts without a visible character are dropped before joining, so an item with no size
        // ends without a stray space: 신라면 and 120g give "신라면 120g", 신라면 alone gives "신라면".
        const QString name =
            QStringList{item.name, item.size}.filter(QRegularExpression(QStringLiteral("\\S"))).join(u' ');
        out << b.item(item.qty, name, item.amount());
        out << b.gap(0.8);
    }
    if (const QString extras = o.extrasLine(); !extras.isEmpty())
        out << b.text(extras + QStringLiteral(" 함께 넣어 주세요"), b.bold());
    out << b.rule();
    // The sums as the order detail shows them.
    out << b.pair(QStringLiteral("상품 가격"), money::won(o.total - o.deliveryFee - o.extraFee), b.base());
    // The goods row above is what remains of the total. A delivery of 27,000 with a fee of 3,000
    // and extras of 100 shows goods of 23,900, and the three rows add up to the sum at the end.
    if (o.extraFee > 0)
        out << b.pair(o.extrasLine(), money::won(o.extraFee), b.base());
    if (!o.pickup)
        out << b.pair(QStringLiteral("배달비"), money::won(o.deliveryFee), b.base());
    out << b.gap(1);
    out << b.pair(QStringLiteral("합계 (만나서 결제)"), money::won(o.total), b.total());
    return out;
}

} // namespace

Slip::Slip(Printing::Job job) : _job(std::move(job)) {}

QSizeF Slip::paperMm(Paper paper) {
    const Measure m = measureOf(paper);
    // A height of 0 stands for a roll, whose length is known only once a slip has been laid out.
    return {m.paperWidth, paper == Paper::a4 ? a4Height : 0};
}

double Slip::printableMm(Paper paper) { return measureOf(paper).printable; }

QString Slip::printOn(QPagedPaintDevice &device) const {
    const Measure m = measureOf(_job.paper);
    const Builder b(device, m);
    const QList<Block> blocks = blocksOf(_job, b);
    const bool roll = _job.paper != Paper::a4;
    qreal content = 0;
    for (const Block &block : blocks)
        content += block.height;
    // `content` is in pixels and is divided by the pixels of one millimetre. On the wide roll a
    // content of 100 mm gives a page of 3 + 100 + 12 = 115 mm.
    const double heightMm = roll ? m.top + content / b.mm(1) + m.bottom : a4Height;
    // `ExactMatch` keeps Qt from taking a standard size that is merely close. Size and margins are
    // set before the painter begins, so they hold for the first page.
    device.setPageSize(
        QPageSize(QSizeF(m.paperWidth, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));

    QPainter p;
    if (!p.begin(&device))
        return QStringLiteral("인쇄를 시작하지 못했어요");
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    const qreal left = b.mm((m.paperWidth - m.printable) / 2);
    const qreal top = b.mm(m.top);
    // On a sheet the last usable point is 297 - 15 = 282 mm from the top edge.
    const qreal bottom = b.mm(heightMm - m.bottom);
    qreal y = top;
    for (const Block &block : blocks) {
        // A block is moved whole to the next sheet, never split. The test against `top` lets a
        // block taller than a sheet start where it is when the sheet is still unused; without it
        // an empty sheet would come out first. A roll needs no break, since its page was made to
        // fit.
        if (!roll && y + block.height > bottom && y > top) {
            if (!device.newPage()) {
                // The painting is ended before the early return, so the device is released by the
                // time the caller reads the reason.
                p.end();
                return QStringLiteral("다음 장으로 넘기지 못했어요");
            }
            y = top;
        }
        block.paint(p, QPointF(left, y));
        y += block.height;
    }
    if (!p.end())
        return QStringLiteral("인쇄를 마치지 못했어요");
    return {};
}
