#pragma once
// A row of chips that wraps onto further lines when it is narrow. A row whose chips come from a
// list that changes (the statistics' years, the system's printers) is made again from it with
// `remake`, only when the list changed.

#include "AppExport.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class APP_EXPORT ChipRow final : public QWidget {
    Q_OBJECT
public:
    explicit ChipRow(int spacing, QWidget *parent = nullptr);

    void add(QWidget *chip);
    // Lays the chips out again (after a chip's text changed).
    void relayout();
    // Makes the chips again when `keys` (one a chip) differ from those they were made from: the
    // chips held go (hidden, and deleted later: one of them may be the one whose click is handled)
    // and `make(k)` makes the chip of `keys[k]`. True when it made them again.
    bool remake(const QStringList &keys, const std::function<QWidget *(qsizetype)> &make);
    const QList<QWidget *> &chips() const { return _chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int _place(int width, bool move) const;

    int _spacing;
    QList<QWidget *> _chips;
    std::optional<QStringList> _keys; // those the chips were made from; none before `remake`
};
