#include "StatsScreen.h"

StatsScreen::StatsScreen(QWidget *parent) : QWidget(parent) {}
