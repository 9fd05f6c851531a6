#include "SettingsScreen.h"

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent) {}
