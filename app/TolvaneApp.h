#pragma once
// The app root: applies the theme, carries the navigation stack and picks the first screen (the
// shell with a session, the sign-in screen without one). It follows the client's session: a
// sign-in, or a session restored late, replaces every page with a new shell; the session's end
// replaces every page with the sign-in screen, and closes the dialogs of the pages it removes.

#include "AppExport.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

// The app's pages, one above the other; only the top one is shown. Every page sits in a wrapper
// that ends text editing when a press lands on a spot that no control takes.
class APP_EXPORT NavStack final : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavStack(QWidget *parent = nullptr);

    void push(QWidget *page);
    // Pushes `page` and removes every page below it, so that it is the only page left.
    void pushAndRemoveAll(QWidget *page);
    // Removes the top page unless it is the only one.
    void pop();

    QList<QWidget *> pages() const; // bottom first
    QWidget *top() const;
    // True while `w` is, or lies inside, a page of this stack.
    bool holds(const QWidget *w) const;

private:
    void _remove(QWidget *wrapper);
};

// True while `screen` still exists and does not lie in a page that the navigation stack has let go
// (a signed-out shell whose deletion is still pending). A screen on no page (tests) counts as shown.
APP_EXPORT bool stillShown(const QWidget *screen);

class APP_EXPORT TolvaneApp final : public QWidget {
    Q_OBJECT
public:
    explicit TolvaneApp(QWidget *parent = nullptr);

    NavStack *navigator() const { return _nav; }

private:
    void _signedIn();
    void _signedOut();

    NavStack *_nav = nullptr;
};
