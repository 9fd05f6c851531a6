#pragma once
// The products pane of the shell. Its content comes with its own part of the app; until then the
// pane is empty.

#include "AppExport.h"

#include <QWidget>

class APP_EXPORT ProductsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget *parent = nullptr);
};
