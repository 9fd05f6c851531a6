#include "TolvaneApp.h"

#include "screens/LoginScreen.h"
#include "screens/Shell.h"
#include "services/RadaApi.h"
#include "theme/Theme.h"
#include "widgets/Dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// The property that marks a page the navigation stack has let go.
constexpr const char *removedPage = "tolvaneRemovedPage";
} // namespace

namespace {

// Holds one page. A press that reaches it was taken by no control inside the page (an empty
// spot): it takes the keyboard focus away from the control holding it, which ends text editing.
class PageWrapper final : public QWidget {
public:
    PageWrapper(QWidget *page, QWidget *parent) : QWidget(parent), _page(page) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (page)
            layout->addWidget(page);
        else
            setFixedSize(0, 0);
    }
    QWidget *page() const { return _page; }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
        e->accept();
    }

private:
    QPointer<QWidget> _page;
};

} // namespace

NavStack::NavStack(QWidget *parent) : QStackedWidget(parent) {}

void NavStack::push(QWidget *page) {
    auto *wrapper = new PageWrapper(page, this);
    setCurrentIndex(addWidget(wrapper));
}

void NavStack::pushAndRemoveAll(QWidget *page) {
    push(page);
    QWidget *keep = widget(count() - 1);
    for (int k = count() - 1; k >= 0; --k)
        if (widget(k) != keep)
            _remove(widget(k));
}

void NavStack::pop() {
    if (count() > 1)
        _remove(widget(count() - 1));
}

void NavStack::_remove(QWidget *wrapper) {
    // Marked at once: a late step of a screen on this page, which may run before the page is gone,
    // finds it let go (stillShown) and shows and sends nothing.
    wrapper->setProperty(removedPage, true);
    removeWidget(wrapper);
    wrapper->hide();
    // Deleted once the current event is done: the page may be the one whose code is running now.
    wrapper->deleteLater();
}

QList<QWidget *> NavStack::pages() const {
    QList<QWidget *> out;
    for (int k = 0; k < count(); ++k)
        if (auto *w = static_cast<PageWrapper *>(widget(k)); w->page())
            out << w->page();
    return out;
}

QWidget *NavStack::top() const {
    const auto all = pages();
    return all.isEmpty() ? nullptr : all.last();
}

bool NavStack::holds(const QWidget *w) const {
    for (int k = 0; k < count(); ++k)
        if (widget(k) == w || widget(k)->isAncestorOf(w))
            return true;
    return false;
}

bool stillShown(const QWidget *screen) {
    if (!screen)
        return false;
    for (const QWidget *w = screen; w; w = w->parentWidget())
        if (w->property(removedPage).toBool())
            return false;
    return true;
}

TolvaneApp::TolvaneApp(QWidget *parent) : QWidget(parent) {
    theme::apply();
    setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _nav = new NavStack(this);
    layout->addWidget(_nav);
    auto &api = RadaApi::i();
    if (api.signedIn() || api.keychainLocked())
        _nav->push(new Shell);
    else
        _nav->push(new LoginScreen);
    connect(&api, &RadaApi::sessionBegan, this, &TolvaneApp::_signedIn);
    connect(&api, &RadaApi::restoredLate, this, &TolvaneApp::_signedIn);
    connect(&api, &RadaApi::sessionEnded, this, &TolvaneApp::_signedOut);
}

void TolvaneApp::_signedIn() { _nav->pushAndRemoveAll(new Shell); }

void TolvaneApp::_signedOut() {
    // The dialogs of the signed-out screens stand over the window, not in their pages: they go too.
    for (Dialog *d : window()->findChildren<Dialog *>())
        d->finish(Dialog::noAnswer);
    _nav->pushAndRemoveAll(new LoginScreen);
}
