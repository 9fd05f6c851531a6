#pragma once
// The states of a pane that loads its data, one above the other: a centred progress indicator while
// its first load runs, the failure pane (with its retry) after a failed load, and the pane's own
// pages (its content, an empty message) otherwise.

#include "AppExport.h"

#include <QStackedWidget>

#include <exception>
#include <functional>

class LoadError;
class Spinner;

class APP_EXPORT LoadStack final : public QStackedWidget {
    Q_OBJECT
public:
    explicit LoadStack(std::function<void()> onRetry, QWidget *parent = nullptr);

    // Shows the progress indicator while `loading`, else the failure pane while `error` is set;
    // returns true when it showed neither, so that the owner shows one of its own pages.
    bool showState(bool loading, std::exception_ptr error);

    LoadError *failure() const { return _failure; }
    QWidget *waitingPage() const { return _waiting; }

    // A page holding only a centred progress indicator (also for a part of a pane that loads).
    static QWidget *waiting(QWidget *parent = nullptr);

private:
    QWidget *_waiting = nullptr;
    LoadError *_failure = nullptr;
};
