#pragma once
// The sound state at the foot of the rail: "소리 켜짐" in green while the sound is on, and in red
// "소리 꺼짐" with the warning "주문을 놓칠 수 있어요" while it is off. While it is on but the rings
// cannot be heard (no audio device), in red "소리가 안 나요" with "스피커를 확인해 주세요". A press
// switches it (the shell decides). The painting is a function of its own (`paintSoundTile`).

#include "AppExport.h"
#include "theme/Theme.h"

#include <QAbstractButton>

class QPainter;

// Paints the tile into `box` in its on or off look (on but unheard when `fails`).
APP_EXPORT void paintSoundTile(QPainter &p, const QRect &box, const theme::SoundTileStyle &st, bool on, bool fails,
                               bool hovered, qreal dpr);

class APP_EXPORT SoundTile final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SoundTile(const theme::SoundTileStyle &st, QWidget *parent = nullptr);

    void setOn(bool on);
    bool on() const { return _on; }
    // The sound is on, but rings cannot be heard.
    void setFails(bool fails);
    bool fails() const { return _fails; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::SoundTileStyle *_st;
    bool _on = true;
    bool _fails = false;
    void _texts();
};
