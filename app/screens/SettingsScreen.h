#pragma once
// The settings pane of the shell. Its content comes with its own part of the app; until then the
// pane is empty.

#include "AppExport.h"

#include <QWidget>

class APP_EXPORT SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);
};
