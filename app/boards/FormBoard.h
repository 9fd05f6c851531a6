#pragma once
// What the product and sale dialogs share, without a widget: a form that checks what was typed and
// sends one request at a time. While the request is on its way the form is busy; a failure ends the
// work with its text in the error line, leaving everything typed and chosen as it was; a success
// ends the form (`done`: the dialog closes with its answer).
//
// A dialog's board derives from it: it checks the typed values (`refuse` with the text of the first
// check that failed) and hands its request to `work`.

#include "CoreExport.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class CORE_EXPORT FormBoard : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    // The request is on its way.
    bool busy() const { return _busy; }
    // The error line: a check that failed, or the failure of the last request.
    const QString &error() const { return _error; }

Q_SIGNALS:
    // Something shown changed: the dialog draws the form again.
    void changed();
    // The request succeeded: the dialog closes.
    void done();

protected:
    explicit FormBoard(QObject *parent = nullptr);

    // A check failed: its text in the error line, nothing sent.
    void refuse(const QString &text);
    // The form's work: busy, the error line empty, while the task that `request` starts runs; then
    // its failure's text in the error line, or `done`.
    QCoro::Task<> work(std::function<QCoro::Task<>()> request);

private:
    bool _busy = false;
    QString _error;
};
