#pragma once
// What the photo log's part of the administrator page needs without a
// window: which controls are enabled, and the photo "Показать" opens.
#include <QString>

namespace kirvo::photolog {

struct PhotoLogPageEnabling {
    bool photoLog = false;               // CheckBox_VestiFotoLog
    bool trigger = false;                // RadioBox_FotoLog0 / RadioBox_FotoLog1
    bool intervalAndSensitivity = false; // SpinEdit_FotoLogTimer, TrackEdit_FotoLogChustv
    bool cameraFolderAndShow
        = false;          // ComboBox_FotoLogKamera, Edit_FotoLogMesto, Button_FotoLogMesto, Button_PokFotoLog
    bool preview = false; // the camera's picture on the page
};

// With the action log off every photo log control is disabled; the trigger
// needs the photo log on; interval and sensitivity need the trigger
// "по движению"; the preview shows only while the action log is on.
PhotoLogPageEnabling PhotoLogPageState(bool vestiLog, bool vestiFotoLog, int trigger);

// The photo "Показать" opens: the first "*.jpg" of `folder` by name (with
// the time names, the oldest photo); empty when there is none.
QString PhotoToShow(const QString& folder);

} // namespace kirvo::photolog
