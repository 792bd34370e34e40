#pragma once
// The recorder joined to the game session: a recording starts when the game
// program is started and is finished when the game ends (by itself, by the
// closing timer or by the Delete key), into the file the session names
// (folder setting, start time, ".avi"; a Windows drive folder means the
// default recording folder).
#include "recorder/recorder.h"

#include <QObject>

namespace kirvo::kiosk {
class GameSession;
}

namespace kirvo::recorder {

class SessionRecorder : public QObject {
    Q_OBJECT
public:
    // Sets the session's recorder hooks; both must outlive this object,
    // which takes the hooks back when destroyed.
    SessionRecorder(kiosk::GameSession& session, ScreenRecorder& recorder, QObject* parent = nullptr);
    ~SessionRecorder() override;

    // The file of the last recording started (empty when none started).
    QString LastFile() const { return lastFile_; }

private:
    kiosk::GameSession& session_;
    ScreenRecorder& recorder_;
    QString lastFile_;
};

// Puts the settings into effect on the recorder (at start and whenever the
// settings are applied): with Check_ProizZV on, the stored options with the
// codecs and audio inputs this station offers, and the display of this
// program. Asks ffmpeg once for its codecs (a short wait, the first time).
void ConfigureRecorder(ScreenRecorder& recorder, const records::Settings& settings,
                       const QString& ffmpeg = QStringLiteral("ffmpeg"));

} // namespace kirvo::recorder
