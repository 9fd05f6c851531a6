#pragma once
// Order slips on the counter's printer. The settings (which printer, which paper, whether a new
// order is printed by itself) are this computer's (`LocalSettings`, group printing). With the switch on, every order
// the watcher announces is printed exactly once, as soon as a read of the order list holds it (for the orders found
// waiting at a start, the very read that found them): the ids waiting to be printed and the ids printed are remembered
// per account (`print.pending`, `print.printed`), an order is recorded as printed only when the printing service took
// its job, a job under way is not started twice (two polls at once, a list read again meanwhile), and a program closed
// in the middle prints what it had not handed over at its next start. A slip still waiting an hour after its order was
// announced is no longer printed, and nothing announced while the switch was off is printed when it is turned on. A job
// the printing service refused is tried once more, then reported (`failed`). A program that ends waits a few seconds
// for the jobs it handed over (`finish`), so that what was printed is recorded. The owner's button prints again at any
// time.
//
// The printing itself (drawing the slip and handing it over, on a worker thread) is a `Printing` of
// the UI library; nothing here waits for it, so a printer that hangs never holds up a poll or a ring.

#include "CoreExport.h"
#include "models/Order.h"
#include "services/LocalSettings.h"
#include "services/RememberedIds.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// The printing service, seen from here.
class CORE_EXPORT Printing {
public:
    struct Job {
        RadaOrder order;
        QString mart;       // the mart's name, at the slip's head
        bool again = false; // printed before: the slip carries "다시 인쇄"
        QString printer;
        Paper paper = Paper::roll80;
    };
    virtual ~Printing();
    // Draws and hands over the slip away from the UI thread; `done` learns on the UI thread the empty
    // text when the printing service took the job, else why not (in Korean).
    virtual void print(Job job, std::function<void(QString)> done) = 0;
    // The system's printers by name, asked away from the UI thread (none without a printing service).
    virtual void printers(std::function<void(QStringList)> done) = 0;
};

class CORE_EXPORT PrintQueue : public QObject {
    Q_OBJECT
public:
    struct Periods {
        std::chrono::milliseconds retry{10000}; // before a refused job is tried again
    };

    static PrintQueue &i();
    // `settings`: this computer's settings (the program's when none is given).
    explicit PrintQueue(Periods periods, LocalSettings *settings = nullptr);
    PrintQueue() : PrintQueue(Periods{}) {}

    // The printing service in use; none: nothing can be printed ("프린터가 없어요").
    void setPrinting(std::shared_ptr<Printing> printing);
    bool canPrint() const { return bool(_printing); }

    // The print settings, read from the preferences when first asked for.
    PrintSettings settings();
    // Changes and stores them. Turned off (or "인쇄 안 함"), whatever waited to print by itself is
    // forgotten, however the settings were changed.
    void setSettings(const PrintSettings &settings);

    // Orders the watcher announced: printed once a read of the order list holds them (switch on);
    // `known` are records of some of them that the watcher read already, printed at once.
    void announced(const QList<qint64> &ids, const QList<RadaOrder> &known = {});
    // A read of the order list: the announced orders it holds go to the printer.
    void listed(const QList<RadaOrder> &orders);

    // The owner's print of `order` (the detail's button): the empty text when the printing service
    // took the job, else why not.
    QCoro::Task<QString> printNow(RadaOrder order);
    // A slip of a made-up order, to try the printer and the paper.
    QCoro::Task<QString> testPrint();
    // The system's printers by name.
    QCoro::Task<QStringList> printers();

    // Jobs handed over or under way, for tests.
    int running() const { return int(_running.size()); }
    // The program ends: waits at most `limit` for the jobs handed to the printing service to be
    // answered, so that what was printed is recorded and not printed again at the next start.
    void finish(std::chrono::milliseconds limit);

    static inline const QString noPrinter = QStringLiteral("프린터를 찾을 수 없어요");

Q_SIGNALS:
    // An order that was to print by itself could not be printed, twice: why (Korean), for a toast.
    void failed(const QString &why);
    void settingsChanged();

private:
    void _start(const RadaOrder &order, int attempt);
    QCoro::Task<QString> _run(Printing::Job job);
    QString _mart() const;
    QString _account();

    const Periods _periods;
    LocalSettings *const _local;
    std::shared_ptr<Printing> _printing;
    bool _settingsRead = false;
    RememberedIds _pending{QStringLiteral("print.pending"), 400, 8, std::chrono::hours(1)};
    RememberedIds _printed{QStringLiteral("print.printed")};
    QSet<qint64> _running; // automatic jobs under way or waiting to be tried again
    int _handedOver = 0;   // jobs the printing service has not answered yet
};
