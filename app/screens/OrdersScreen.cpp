#include "OrdersScreen.h"

OrdersScreen::OrdersScreen(std::function<void(int)> onLive, std::function<void(int, qint64)> onToday, QWidget *parent)
    : QWidget(parent), onLive(std::move(onLive)), onToday(std::move(onToday)) {}
