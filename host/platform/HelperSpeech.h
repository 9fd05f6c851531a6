#pragma once
// Speech through the sound helper (`tolvane-sound`, shared with the new-order sound): each sentence
// goes to the helper with the language, rate and volume set here, and the helper speaks it
// (speech-dispatcher through libspeechd on Linux, Qt TextToSpeech elsewhere). The helper
// is started at the first call (the watcher sets the language at its start), so that its engine is
// ready when the first sentence comes. A sentence that cannot be sent now (the helper is waiting out
// a back-off after failures) throws platform::ServiceFailure; what goes wrong in the helper is
// logged and never reaches the caller.

#include "SoundHelper.h"

#include "platform/Platform.h"

#include <QLocale>

#include <memory>

class HelperSpeech final : public platform::Speech {
public:
    explicit HelperSpeech(std::shared_ptr<SoundHelper> helper);

    void setLanguage(const QString &tag) override; // a BCP 47 tag, "ko-KR"; an unknown one throws
    void setRate(double rate) override;            // 0..1, 0.5 is normal
    void setVolume(double volume) override;        // 0..1
    void speak(const QString &text, platform::Heard heard = {}) override;
    void stop() override;

    SoundHelper &helper() { return *_helper; }

private:
    std::shared_ptr<SoundHelper> _helper;
    QString _language = QStringLiteral("ko-KR");
    double _rate = 0.5;
    double _volume = 1.0;
};
