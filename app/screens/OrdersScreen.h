#pragma once
// The orders pane of the shell, the owner's work queue. It reports to the shell through the two
// callbacks that the shell gives it. Its content comes with its own part of the app; until then
// the pane is empty.

#include "AppExport.h"

#include <QWidget>

#include <functional>

class APP_EXPORT OrdersScreen final : public QWidget {
    Q_OBJECT
public:
    OrdersScreen(std::function<void(int)> onLive, std::function<void(int, qint64)> onToday, QWidget *parent = nullptr);

    // Told the number of orders still to handle.
    const std::function<void(int)> onLive;
    // Told today's order count and today's amount in won.
    const std::function<void(int, qint64)> onToday;
};
