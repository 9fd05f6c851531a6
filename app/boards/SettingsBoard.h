#pragma once
// What the settings screen shows and does, without a widget: the mart's settings on the server and
// its account, their loads and saves, the sign-out, the alert tests, and the rules of the rows.
//
// - Loads overlap (the retry, the reload after a failed save): each takes a number, and once
//   settings are shown the answers of older loads are dropped; a failure makes nothing stale. The
//   mart's account may fail to load without a word: the card then shows the stored name.
// - A save shows its record at once; saves overlap, and only the newest one's answer is taken. A
//   failed save is told (`saveFailed`, for a toast) and the settings are loaded again, so that the
//   page shows what the server holds. The program does not end before a save has its answer.
// - The alert settings are this computer's (`LocalSettings`): stored at once (the watcher follows
//   them, and stops the ringing when the sound goes off), the voice tried when speech goes on. The
//   volume is shown as it moves and stored and tried when a drag ends, or 800 ms after the last key.
// - Printing: the system's printers are asked for when the page is shown (away from the UI
//   thread); the print settings are this computer's too, stored at once.
// - Starting with the computer: read from the system when the page is shown, written there at once;
//   a failure is told.
//
// The settings screen draws it (`changed`) and forwards the owner's input; what the owner typed in
// a number field and has not committed yet is the screen's, which hands it over with the next change.

#include "CoreExport.h"
#include "models/Mart.h"
#include "services/LoadOrder.h"
#include "services/LocalSettings.h"
#include "services/PrintQueue.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <optional>

class CORE_EXPORT SettingsBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    // The ring counts offered, in the order of their pills; 99 means "계속" (keeps ringing).
    static constexpr int ringCounts[5] = {1, 3, 5, 10, 99};
    // The extra minutes offered for a busy day, in the order of their pills.
    static constexpr int extraMinutes[4] = {0, 10, 20, 30};

    // `local`: this computer's settings (the program's when none is given).
    explicit SettingsBoard(QObject *parent = nullptr, LocalSettings *local = nullptr);

    // The settings as last loaded, saved or being saved.
    const std::optional<MartSettings> &settings() const { return _settings; }
    // The mart's account, when it could be loaded.
    const std::optional<MartInfo> &mart() const { return _mart; }
    // The mart's name: the account's, else the one stored with the session.
    QString martName() const;
    // The first load has not ended yet (later loads leave the page in place until they end).
    bool loading() const { return _loading; }
    bool saving() const { return _saving; }
    // The failure of the last load, while it is to be shown.
    std::exception_ptr error() const { return _error; }

    QCoro::Task<> load();
    // Saves `settings` (a whole record, shown at once).
    QCoro::Task<> save(MartSettings settings);
    // Stops the watcher and ends the session (nothing goes to the server).
    QCoro::Task<> logout();

    // This computer's settings, as the rows show them.
    const LocalSettings &local() const { return *_local; }
    // The alert switches and the ring count, stored at once; speech turned on is tried.
    void setSound(bool on);
    QCoro::Task<> setSpeak(bool on);
    void setPop(bool on);
    void setRepeat(int repeat);
    // The volume as it is moved: shown at once. `settled` (a drag let go): stored and tried now;
    // otherwise (keys, a press on the groove) once no change came for `volumeSettleMs`.
    void setVolume(double volume, bool settled);
    // Shown only (a drag under way).
    void showVolume(double volume);
    // A volume still settling is stored now (the window closes).
    void storePending();
    bool volumeSettling() const;
    static constexpr int volumeSettleMs = 800;
    // The "소리" or "말" test: the empty text when it was heard, else what to tell the owner.
    QCoro::Task<QString> test(bool voice);

    // The system's printers by name, as last asked for; `printersAsked` once an answer came.
    const QStringList &printers() const { return _printers; }
    bool printersAsked() const { return _printersAsked; }
    QCoro::Task<> loadPrinters();
    PrintSettings printSettings() const;
    void setPrintSettings(const PrintSettings &settings);
    void choosePrinter(const QString &printer);
    void choosePaper(Paper paper);
    void setAutoPrint(bool on);

    // Starting the program with the computer: read from the system again (the page is shown), or
    // written there; the empty text when the system took it, else what to tell the owner.
    void readStartWithComputer();
    QString setStartWithComputer(bool on);
    // A slip of a made-up order on the chosen printer: the empty text when the printing service took
    // it, else why not.
    QCoro::Task<QString> testPrint();

    // "{p}%" with p the volume in per cent, rounded to the nearest integer (halves away from zero).
    static QString percent(double volume);
    // The pill of the ring count that shows `repeat` selected: 4 ("계속") from 99 up, -1 for none.
    static int ringPill(int repeat);
    // The "계약" line, or nothing when the mart has no contract.
    static std::optional<QString> contractLine(const MartInfo &mart);

Q_SIGNALS:
    void changed();
    // A save failed: its failure's text.
    void saveFailed(const QString &text);

private:
    QCoro::Task<> _storeVolume();

    LocalSettings *const _local;
    class QTimer *_volumeSettle = nullptr;
    std::optional<MartSettings> _settings;
    std::optional<MartInfo> _mart;
    bool _loading = true;
    bool _saving = false;
    std::exception_ptr _error;
    quint64 _savesStarted = 0; // numbers the saves; only the newest one's answer is taken
    int _savesRunning = 0;
    LoadOrder _loads;
    QStringList _printers;
    bool _printersAsked = false;
};
