#pragma once
// This computer's own settings, in the spirit of KDE's KConfigXT: each is declared once in the table
// of LocalSettings.cpp (its preferences key, its group and its default; its type is the property's),
// read and written by that table in one place, and seen as a property whose change signal fires on a
// change only.
//
//   alerts    how new orders are announced here: `sound`, `volume`, `repeat`, `pop`, `speak`
//             ("watch.*")
//   printing  the order slips: `print()` = printer, paper, "주문이 들어오면 바로 인쇄" ("print.*")
//   system    starting the program with the computer: its place is the system's autostart entry,
//             read from there (`readStartWithComputer`) and written there (`setStartWithComputer`)
//
// `load` reads a group from the preferences in its order (the first failure of the store ends the
// reading; the settings not read yet keep their values), `save` writes it in the same order. Whoever
// changes a setting stores it (a volume being dragged is shown before it is stored); whoever acts on
// one listens to its signal (the watcher quiets the ringing when the sound goes off).
//
// Where a new setting goes: its property here (getter, setter, signal) and its row in the table;
// `load` and `save` follow the table. Its screen's board edits it, the service that acts on it
// listens to its signal.

#include "CoreExport.h"

#include <QObject>
#include <QString>

enum class Paper { roll58, roll80, a4 };

struct CORE_EXPORT PrintSettings {
    QString printer; // the system's name of the printer; empty: "인쇄 안 함"
    Paper paper = Paper::roll80;
    bool autoPrint = false; // "주문이 들어오면 바로 인쇄"
    bool operator==(const PrintSettings &) const = default;
};

class CORE_EXPORT LocalSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sound READ sound WRITE setSound NOTIFY soundChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(int repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool pop READ pop WRITE setPop NOTIFY popChanged)
    Q_PROPERTY(bool speak READ speak WRITE setSpeak NOTIFY speakChanged)
    Q_PROPERTY(bool startWithComputer READ startWithComputer NOTIFY startWithComputerChanged)
public:
    enum class Group { alerts, printing };

    // The program's settings; tests may make their own.
    static LocalSettings &i();
    explicit LocalSettings(QObject *parent = nullptr);

    // Master switch of the alerts: off, nothing rings and nothing is spoken (a test sound still plays).
    bool sound() const { return _sound; }
    void setSound(bool on);
    // Loudness of the rings and the voice, 0 to 1.
    double volume() const { return _volume; }
    void setVolume(double volume);
    // Rings per alert; 99 keeps ringing.
    int repeat() const { return _repeat; }
    void setRepeat(int repeat);
    // The window comes to the front on new orders.
    bool pop() const { return _pop; }
    void setPop(bool on);
    // The announcements are spoken.
    bool speak() const { return _speak; }
    void setSpeak(bool on);

    PrintSettings print() const { return _print; }
    void setPrint(const PrintSettings &print);

    // As last read from (or written to) the system; `readStartWithComputer` asks the system again.
    bool startWithComputer() const { return _startWithComputer; }
    void readStartWithComputer();
    // Writes or removes the entry; false with the reason (Korean) when the system did not take it.
    bool setStartWithComputer(bool on, QString *why = nullptr);

    // Reads a group from the preferences (each setting with its default when absent).
    void load(Group group);
    // Writes a group to the preferences.
    void save(Group group);

Q_SIGNALS:
    void soundChanged(bool on);
    void volumeChanged(double volume);
    void repeatChanged(int repeat);
    void popChanged(bool on);
    void speakChanged(bool on);
    void printChanged(const PrintSettings &print);
    void startWithComputerChanged(bool on);
    // Any of them changed: whoever shows them draws them again.
    void changed();

private:
    void _setStartWithComputerRead(bool on);

    // The values; each starts at its default from the table.
    bool _sound = false;
    double _volume = 0;
    int _repeat = 0;
    bool _pop = false;
    bool _speak = false;
    PrintSettings _print;
    bool _startWithComputer = false;
};
