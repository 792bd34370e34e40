#pragma once
// The on-screen keyboard AForm20 without its window: the sizes of its text
// line, the size of its key captions, the keyboard layout it switches to and
// the window bounds it keeps in the settings (KeyboardWindowBounds).
#include "records/settings.h"

#include <QString>

namespace kirvo::input {

inline constexpr int kKeyboardMinWidth = 700;
inline constexpr int kKeyboardMinHeight = 350;
inline constexpr int kLangUsEnglish = 1033; // 0x0409
inline constexpr int kLangRussian = 1049;   // 0x0419

// IzmForm: the top panel and the text line for a window of height h and
// width w (the panel is as wide as the window).
struct KeyboardMetrics {
    int panelHeight = 0;  // trunc(h / 7)
    int lineFontSize = 0; // trunc(panel height × 0.25)
    int lineWidth = 0;    // panel width − 225 (never below 0)
    int lineHeight = 0;   // trunc(panel height / 2)
    int lineTop = 0;      // trunc((panel height − line height) / 2)
};
KeyboardMetrics KeyboardMetricsFor(int h, int w);

// The font size of a key caption: trunc(h × w × f), f = 0.00004 for a caption
// of one character and 0.00002 for a longer one; at least 15.
int KeyCaptionFontSize(int h, int w, int captionLength);

// The text a key shows for a plain caption: a caption beginning with "^" or
// "¨" is cut to that one character.
QString KeyCaptionText(const QString& caption);

// The language CheckBox_eng selects: US English when ticked, else the low 16
// bits of InputKeyboardLayout.
int KeyboardLanguage(bool english, int inputKeyboardLayout);
// The layout name of a language: "0000" and four upper-case hexadecimal
// digits ("00000409", "00000419").
QString KeyboardLayoutName(int language);
// The language that becomes InputKeyboardLayout when the keyboard closes:
// the current one unless it is US English (then the old one stays).
int LayoutAfterClose(int currentLanguage, int inputKeyboardLayout);

// KeyboardWindowBounds: the window size applied when the keyboard is made
// (never below the minimum), and what is stored back when it is resized and
// when it closes.
struct KeyboardGeometry {
    int left = 0, top = 0, width = kKeyboardMinWidth, height = kKeyboardMinHeight;
};
KeyboardGeometry KeyboardGeometryFrom(const records::WindowBounds& b);
void StoreKeyboardSize(records::WindowBounds& b, int height, int width);
void StoreKeyboardPosition(records::WindowBounds& b, int top, int left);

} // namespace kirvo::input
