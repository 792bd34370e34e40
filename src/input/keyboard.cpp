/*
 * Pure arithmetic for the on-screen keyboard, with no shared state. It turns the window height and
 * width into text-line sizes and key caption font sizes, picks the layout language and its name,
 * and converts between the stored window bounds and the keyboard geometry.
 */
#include "input/keyboard.h"

#include <algorithm>
#include <cmath>

namespace kirvo::input {

KeyboardMetrics KeyboardMetricsFor(int h, int w)
{
    KeyboardMetrics m;
    // Everything follows from the panel height. For example, h = 700 gives panel 100, font 25,
    // line height 50 and line top 25.
    m.panelHeight = h / 7;
    m.lineFontSize = m.panelHeight / 4;
    m.lineWidth = std::max(0, w - 225);
    m.lineHeight = m.panelHeight / 2;
    m.lineTop = (m.panelHeight - m.lineHeight) / 2;
    return m;
}

int KeyCaptionFontSize(int h, int w, int captionLength)
{
    // In whole numbers: h × w × 4 / 100000 or h × w × 2 / 100000, cut.
    const long long area = static_cast<long long>(h) * w;
    // The product is taken as long long so large screens cannot overflow int. For example, 1080 ×
    // 1920 gives 82 for one character and 41 for longer captions, while 350 × 700 gives 9, which
    // is raised to 15.
    const long long size = captionLength == 1 ? area * 4 / 100000 : area * 2 / 100000;
    return int(std::max<long long>(size, 15));
}

QString KeyCaptionText(const QString& caption)
{
    if (caption.startsWith(QLatin1Char('^')) || caption.startsWith(QChar(0x00A8)))
        return caption.left(1);
    return caption;
}

int KeyboardLanguage(bool english, int inputKeyboardLayout)
{
    return english ? kLangUsEnglish : (inputKeyboardLayout & 0xFFFF);
}

QString KeyboardLayoutName(int language)
{
    // For example, 1049 becomes "419", padded to "0419", so the name is "00000419".
    return QStringLiteral("0000") + QStringLiteral("%1").arg(language & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

int LayoutAfterClose(int currentLanguage, int inputKeyboardLayout)
{
    // Only the low 16 bits are compared, so a full layout value whose language part is US English
    // also keeps the old layout.
    return (currentLanguage & 0xFFFF) != kLangUsEnglish ? currentLanguage : inputKeyboardLayout;
}

KeyboardGeometry KeyboardGeometryFrom(const records::WindowBounds& b)
{
    KeyboardGeometry g;
    g.left = b.Left;
    g.top = b.Top;
    // Left and top pass through unchanged; only the size is raised to the minimum.
    g.width = std::max(int(b.Width), kKeyboardMinWidth);
    g.height = std::max(int(b.Height), kKeyboardMinHeight);
    return g;
}

void StoreKeyboardSize(records::WindowBounds& b, int height, int width)
{
    b.Height = height;
    b.Width = width;
}

void StoreKeyboardPosition(records::WindowBounds& b, int top, int left)
{
    b.Top = top;
    b.Left = left;
}

} // namespace kirvo::input
