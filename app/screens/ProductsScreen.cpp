#include "ProductsScreen.h"

ProductsScreen::ProductsScreen(QWidget *parent) : QWidget(parent) {}
