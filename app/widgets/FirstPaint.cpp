#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Watches every paint until one lands inside the root, then lets the event loop flush that frame.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget *root, std::function<void()> then) : QObject(root), _root(root), _then(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == _root || _root->isAncestorOf(static_cast<QWidget *>(watched)))) {
            QCoreApplication::instance()->removeEventFilter(this);
            // After the paint and the frame's flush: the work may take its time.
            QTimer::singleShot(0, _root, std::move(_then));
            deleteLater();
        }
        return false;
    }

private:
    QWidget *_root;
    std::function<void()> _then;
};

} // namespace

void afterFirstPaint(QWidget *root, std::function<void()> then) { new FirstPaint(root, std::move(then)); }
