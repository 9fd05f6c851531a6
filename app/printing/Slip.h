#pragma once
// One order's slip, as it comes out of the counter's printer: laid out for a 58 mm or 80 mm receipt
// roll or an A4 sheet, and painted on any paged device (a printer, a PDF). On a roll the page is as
// long as the slip; on A4 a long order goes on over further sheets. Every text that does not fit the
// width wraps (between words where it can, anywhere in a word too long for a line), so nothing is
// cut off at the paper's edge.
//
//   the mart's name                                   (large, centred)
//   다시 인쇄                                          (small, only when printed before)
//   O-00004127                          12월 16일 09:39
//   배달  서울 마포구 망원로 52 …    or    직접 수령
//   받는 분  김하나 · 010-1234-5678
//   요청  문 앞에 두세요                              (only with a memo)
//   ─────────
//   □  2  신라면 120g                           2,400원 (one line per order line)
//   봉투 · 아이스팩 함께 넣어 주세요                     (only with extras)
//   ─────────
//   상품 가격 / the extras / 배달비 / 합계 (만나서 결제) as the order detail shows them
//
// Painting runs on any thread (Qt paints on printers and PDFs away from the UI thread).

#include "AppExport.h"
#include "services/PrintQueue.h"

#include <QFont>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;

class APP_EXPORT Slip {
public:
    explicit Slip(Printing::Job job);

    // Paints the slip on `device` (setting its page size and margins, and beginning and ending the
    // painting): the empty text, or why it could not.
    QString printOn(QPagedPaintDevice &device) const;

    // The paper's size in millimetres, and the width that is printed on (the rest is margin).
    static QSizeF paperMm(Paper paper);
    static double printableMm(Paper paper);

private:
    Printing::Job _job;
};
