#pragma once
// Speech over QTextToSpeech, with the speech-dispatcher engine where there is one.
//
// Starting that engine takes seconds (it connects to speech-dispatcher, which may have to be
// started, and lists every voice of every module), so it is started on a thread of its own at the
// first call and handed to the UI thread when it is ready; the UI never waits for it. Until then the
// language, rate and volume are kept and applied once the engine is there, and a sentence to speak
// is refused with platform::ServiceFailure (the caller swallows it). A language that the ready
// engine lacks throws from setLanguage, or, when it was given before the engine was ready, from
// every later speak.

#include "platform/Platform.h"

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QTextToSpeech;
class QThread;

class QtSpeech final : public QObject, public platform::Speech {
    Q_OBJECT
public:
    // The engine asked for first; the system's default engine serves where it is missing.
    static inline const QString preferredEngine = QStringLiteral("speechd");

    QtSpeech();
    ~QtSpeech() override;

    void setLanguage(const QString &tag) override; // a BCP 47 tag, "ko-KR"
    void setRate(double rate) override;            // 0..1 mapped to the engine's -1..1
    void setVolume(double volume) override;
    void speak(const QString &text) override;
    void stop() override;

    // Starts the engine if it is not started yet; true once it is ready (in its error state too).
    bool ready();
    // The engine once ready, else null (for tests).
    QTextToSpeech *engine() const;

Q_SIGNALS:
    void engineReady();

private:
    void started(QTextToSpeech *engine);
    QTextToSpeech &readyEngine(); // throws while starting, without engine or in its error state
    void applyLanguage(QTextToSpeech &tts);
    void applyRate(QTextToSpeech &tts);

    QThread *_starter = nullptr;              // making the engine
    std::shared_ptr<QTextToSpeech *> _made;   // where it puts the engine it made
    QPointer<QTextToSpeech> _engine; // parented to the application
    QString _noEngine;               // why there is none, when none can be had
    std::optional<QLocale> _language;
    bool _languageMissing = false;
    std::optional<double> _rate;   // on the 0..1 scale
    std::optional<double> _volume; // 0..1
};
