#pragma once
// Speech over QTextToSpeech, with the speech-dispatcher engine where there is one. The engine is
// started at the first call, so the start of the program does not wait for it.

#include "platform/Platform.h"

#include <QPointer>

class QTextToSpeech;

class QtSpeech final : public platform::Speech {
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

    // The engine, started on first use; throws when it cannot start or is in its error state.
    QTextToSpeech &engine();

private:
    QPointer<QTextToSpeech> _engine; // parented to the application
};
