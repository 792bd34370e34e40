#include "recorder/sessionlink.h"

#include "kiosk/gamesession.h"
#include "recorder/probe.h"

namespace kirvo::recorder {

SessionRecorder::SessionRecorder(kiosk::GameSession& session, ScreenRecorder& recorder, QObject* parent)
    : QObject(parent)
    , session_(session)
    , recorder_(recorder)
{
    kiosk::SessionHooks& h = session_.hooks();
    h.startRecorder = [this](const QString& file) {
        // A recording that does not start never holds up the game; the
        // recorder logs the reason and tells the operator.
        lastFile_ = ResolveRecordingFile(file);
        if (!recorder_.Start(lastFile_))
            lastFile_.clear();
    };
    h.stopRecorder = [this] { recorder_.Stop(); };
}

SessionRecorder::~SessionRecorder()
{
    kiosk::SessionHooks& h = session_.hooks();
    h.startRecorder = nullptr;
    h.stopRecorder = nullptr;
}

void ConfigureRecorder(ScreenRecorder& recorder, const records::Settings& settings, const QString& ffmpeg)
{
    if (!settings.Check_ProizZV)
        return;
    recorder.Configure(SetupFromSettings(settings.Recorder, ffmpeg));
}

} // namespace kirvo::recorder
