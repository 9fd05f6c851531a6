#pragma once
// The pane that fills a screen whose data could not be loaded: an icon (network off for a network
// failure, an outlined exclamation for any other), the failure's message, and "다시 시도", which
// starts the load again each time it is pressed. The pane scrolls when the window is low.

#include "AppExport.h"

#include <QScrollArea>

#include <exception>
#include <functional>

class Button;
class IconView;
class QLabel;

class APP_EXPORT LoadError final : public QScrollArea {
    Q_OBJECT
public:
    LoadError(std::exception_ptr error, std::function<void()> onRetry, QWidget *parent = nullptr);

    // Shows another failure (the pane is reused across loads).
    void setError(std::exception_ptr error);

    // The text of a failure (`failureText`); "불러오지 못했어요." when it has none.
    static QString messageOf(std::exception_ptr error);

    QString message() const;
    bool showsNetworkIcon() const;

    const std::function<void()> onRetry;

protected:
    void wheelEvent(QWheelEvent *e) override;

private:
    IconView *_icon = nullptr;
    QLabel *_message = nullptr;
    Button *_retry = nullptr;
};
