/*
 * Shows one order's map in a dialog and routes its actions to the board. `open` builds the body,
 * puts it in a dialog over the pane and then connects the close button. Zoom steps come from the
 * map through a callback, pass through `_zoom` to the board, and return as a refresh of the same
 * map. Pane and board are held weakly because either may go while the dialog is open.
 */
#include "OrderBigMap.h"

#include "TolvaneApp.h"
#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "screens/OrderMap.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Dialog.h"
#include "widgets/Icons.h"
#include "widgets/ImageLoader.h"
#include "widgets/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

OrderBigMap::OrderBigMap(QWidget *pane, OrderDetailBoard *board, const RadaOrder &order) : _pane(pane), _board(board) {
    const auto &st = theme::current().orders.detail;
    setObjectName(QStringLiteral("bigMap"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 14);
    header->setSpacing(8);
    auto *title = ui::label(OrderDetailBoard::bigMapTitle(order), st.bigMapTitleFont, theme::current().text, this);
    title->setObjectName(QStringLiteral("bigMapTitle"));
    header->addWidget(title, 1);
    auto *close = new Button(QString(), theme::current().textButton, this);
    close->setObjectName(QStringLiteral("bigMapClose"));
    close->setIconShape(Icon::close);
    close->setToolTip(OrderDetailBoard::words().close);
    header->addWidget(close);
    column->addLayout(header);
    _map = new MapArea(
        board->maps(), board, order, st.bigMapHeight, [this](int step) { _zoom(step); }, this);
    // The order is copied into the handler, so it stays valid after the caller's reference has
    // ended; the board is checked at the time of the press.
    connect(_map, &MapArea::routePressed, this, [this, order] {
        if (_board)
            _board->openRoute(order);
    });
    column->addWidget(_map);
    _close = close;
}

void OrderBigMap::open(QWidget *pane, OrderDetailBoard *board, const RadaOrder &order) {
    Dialog::Spec spec;
    auto *body = new OrderBigMap(pane, board, order);
    spec.body = body;
    spec.width = 1100;
    spec.windowMargin = 24; // the window's width less 48, at most 1100, also when the window changes
    spec.padding = QMargins(0, 0, 0, 0);
    Dialog *dialog = Dialog::open(pane, spec);
    // No dialog means there is nothing to name or connect.
    if (!dialog)
        return;
    dialog->setObjectName(QStringLiteral("bigMapDialog"));
    // Connected here and not in the constructor, because the dialog exists only after the body has
    // been handed to it.
    connect(body->_close, &QAbstractButton::clicked, dialog, [dialog] { dialog->finish(Dialog::noAnswer); });
}

void OrderBigMap::_zoom(int step) {
    // The order of the tests matters: the board's level changes only when the pane is still shown
    // and the board still exists. A step the board turns down ends here, without loading or
    // redrawing anything.
    if (!stillShown(_pane) || !_board || !_board->zoom(step))
        return;
    // The next level in the same direction, ahead; then this map asks for the image of the new level.
    if (const QString ahead = _board->mapAhead(step); !ahead.isEmpty())
        ImageLoader::i().warm(QUrl(ahead), _board->maps()->bigSize().width());
    _map->refresh();
}
