/*
 * Puts a spinner page and a failure page into the stack before the owner adds its own, so the
 * spinner shows until showState or the owner picks another.
 */
#include "LoadStack.h"

#include "theme/Theme.h"
#include "widgets/LoadError.h"
#include "widgets/Spinner.h"

#include <QVBoxLayout>

LoadStack::LoadStack(std::function<void()> onRetry, QWidget *parent) : QStackedWidget(parent) {
    _waiting = waiting();
    addWidget(_waiting);
    _failure = new LoadError(nullptr, std::move(onRetry));
    addWidget(_failure);
}

QWidget *LoadStack::waiting(QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *centre = new QVBoxLayout(page);
    centre->addWidget(new Spinner(theme::current().spinner, page), 0, Qt::AlignCenter);
    return page;
}

bool LoadStack::showState(bool loading, std::exception_ptr error) {
    // Loading wins over an error still held from the last try; a result of true leaves the current
    // page as it was.
    if (loading) {
        setCurrentWidget(_waiting);
        return false;
    }
    if (error) {
        _failure->setError(error);
        setCurrentWidget(_failure);
        return false;
    }
    return true;
}
