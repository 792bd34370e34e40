/*
 * Runs an on-screen keyboard dialog in Russian or English layout and attaches it, or the password
 * pad, to named line edits. The dialog rebuilds its keys whenever the layout or shift changes, and
 * it resizes captions and the input line from the window size through IzmForm. It also stores the
 * window's size and position back into the settings. On close it works out which input layout
 * should be kept. A ClickBinder installed on the listed fields opens the keyboard or the pad when
 * a field is clicked, and copies the result back only when it is confirmed.
 */
#include "ui/input/screenkeyboard.h"

#include "i18n/texts.h"
#include "input/keyboard.h"
#include "input/numpad.h"
#include "money/amounts.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"
#include "ui/shell/dialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

// The key rows of the two layouts (without the special keys).
const char* const kRussianRows[] = {"ё1234567890-=", "йцукенгшщзхъ\\", "фывапролджэ", "ячсмитьбю."};
// Four key rows per layout; BuildKeys adds Shift, Backspace, Enter and the space bar around them.
const char* const kEnglishRows[] = {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./"};

// Captions of the special keys; Type tells them apart from ordinary characters by comparing
// against these strings.
const QString kBackspace = QStringLiteral("←");
const QString kShift = QStringLiteral("Shift");
const QString kEnter = QStringLiteral("Enter");
const QString kSpace = QStringLiteral(" ");

} // namespace

ScreenKeyboardDialog::ScreenKeyboardDialog(QWidget* parent, const QString& text, records::Settings& s, int inputLayout)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , s_(s)
    , inputLayout_(inputLayout)
    , closingLayout_(inputLayout)
    , language_(input::KeyboardLanguage(false, inputLayout))
{
    setObjectName(QStringLiteral("AForm20"));
    setModal(true);
    // The stored bounds are read before the first layout stores new ones.
    const input::KeyboardGeometry g = input::KeyboardGeometryFrom(s.KeyboardWindowBounds);
    setMinimumSize(input::kKeyboardMinWidth, input::kKeyboardMinHeight);
    setWindowOpacity(input::WindowAlpha(s.SpinEdit_ProzKl) / 255.0);
    const QString caption = GetTextN(1005);
    // Text 1005 is used unless it is empty or a lone em dash; otherwise text 763, with its Russian
    // fallback, is used.
    setWindowTitle(caption.isEmpty() || caption == QStringLiteral("\u2014") ? GetTextOr(763, "Экранная клавиатура")
                                                                            : caption);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    line_ = new QLineEdit(text, panel_);
    line_->setObjectName(QStringLiteral("Edit1"));
    // "Английская" in the interface language.
    eng_ = new QCheckBox(EnglishLayoutCaption(CurrentInterfaceLanguage()), panel_);
    eng_->setObjectName(QStringLiteral("CheckBox_eng"));
    eng_->setFixedWidth(145);
    eng_->setChecked(false); // unticked whenever the keyboard opens
    connect(eng_, &QCheckBox::toggled, this, &ScreenKeyboardDialog::SwitchLanguage);
    v->addWidget(panel_);
    keys_ = new QWidget(this);
    keys_->setObjectName(QStringLiteral("TouchKeyboard1"));
    keys_->setStyleSheet(QStringLiteral("#TouchKeyboard1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 #808080, stop:1 #C0C0C0); }"));
    keys_->setAttribute(Qt::WA_StyledBackground);
    v->addWidget(keys_, 1);
    // Keys are built before resize, so the first IzmForm call already styles every button.
    BuildKeys();
    resize(g.width, g.height);
    IzmForm();
    // The stored position is applied after the size, since resize and IzmForm do not store a
    // position.
    move(g.left, g.top);
    line_->setFocus();
    BeepIfSound(s_);
}

void ScreenKeyboardDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Typing goes on at the end of the text, nothing selected.
    line_->setFocus();
    line_->deselect();
    line_->end(false);
}

void ScreenKeyboardDialog::BuildKeys()
{
    // Deleting the old buttons and the old layout first lets BuildKeys run again on each language
    // switch without stacking new rows onto the old ones.
    qDeleteAll(keyButtons_);
    keyButtons_.clear();
    delete keys_->layout();
    auto* grid = new QVBoxLayout(keys_);
    grid->setSpacing(3);
    const bool english = language_ == input::kLangUsEnglish;
    const char* const* rows = english ? kEnglishRows : kRussianRows;
    // The keyCaption property keeps the unshifted caption, which Type and Key match against; only
    // the shown text changes with Shift.
    auto make = [this](const QString& caption, QHBoxLayout* row, int stretch) {
        auto* b = new QPushButton(keys_);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setProperty("keyCaption", caption);
        b->setText(input::KeyCaptionText(shift_ && caption.size() == 1 ? caption.toUpper() : caption));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(b, stretch);
        b->show();
        keyButtons_.append(b);
        connect(b, &QPushButton::clicked, this, [this, caption] { Type(caption); });
    };
    for (int r = 0; r < 4; ++r) {
        auto* row = new QHBoxLayout;
        const QString chars = QString::fromUtf8(rows[r]);
        // Shift opens the bottom letter row, Backspace ends the digit row and Enter ends the
        // middle row, each twice as wide as a letter key.
        if (r == 3)
            make(kShift, row, 2);
        for (const QChar c : chars)
            make(QString(c), row, 1);
        if (r == 0)
            make(kBackspace, row, 2);
        if (r == 2)
            make(kEnter, row, 2);
        grid->addLayout(row, 1);
    }
    auto* last = new QHBoxLayout;
    last->addStretch(2);
    // The space bar takes 8 of 12 stretch units, centred between two stretches of 2.
    make(kSpace, last, 8);
    last->addStretch(2);
    grid->addLayout(last, 1);
    // Activating the layout before IzmForm gives the new buttons their geometry before their
    // captions are sized.
    grid->activate();
    IzmForm();
}

QPushButton* ScreenKeyboardDialog::Key(const QString& caption) const
{
    // Matches the stored unshifted caption, so a lookup works whether Shift is on or not.
    for (QPushButton* b : keyButtons_)
        if (b->property("keyCaption").toString() == caption)
            return b;
    return nullptr;
}

void ScreenKeyboardDialog::Type(const QString& key)
{
    // The focus given to the line when the window opens selects its text;
    // the first key goes on at the end instead of replacing it.
    if (!typed_) {
        typed_ = true;
        line_->deselect();
        line_->end(false);
    }
    if (key == kEnter) {
        // The entered text is passed through money::CleanText, and confirmed_ is set before
        // accept; ShowScreenKeyboard returns the text only when confirmed_ is set.
        text_ = money::CleanText(line_->text());
        confirmed_ = true;
        accept();
        return;
    }
    if (key == kBackspace)
        line_->backspace();
    else if (key == kShift) {
        // Shift toggles and recaptions every single-character key; multi-character keys such as
        // Enter keep their text.
        shift_ = !shift_;
        for (QPushButton* b : keyButtons_) {
            const QString c = b->property("keyCaption").toString();
            if (c.size() == 1)
                b->setText(input::KeyCaptionText(shift_ ? c.toUpper() : c));
        }
    } else {
        // With Shift on, the character is inserted in upper case.
        line_->insert(shift_ ? key.toUpper() : key);
    }
    // Focus returns to the line after each key so its cursor stays visible.
    line_->setFocus();
}

void ScreenKeyboardDialog::SwitchLanguage()
{
    // Ticking the English box asks KeyboardLanguage for the layout, which is then given the
    // desktop's layout as well.
    language_ = input::KeyboardLanguage(eng_->isChecked(), inputLayout_);
    BuildKeys();
    line_->setFocus();
    line_->deselect();
    line_->end(false);
}

void ScreenKeyboardDialog::IzmForm()
{
    const int h = height(), w = width();
    // Every size in the panel, line and captions comes from KeyboardMetricsFor applied to the
    // current height and width.
    const input::KeyboardMetrics m = input::KeyboardMetricsFor(h, w);
    panel_->setFixedHeight(m.panelHeight);
    QFont f = line_->font();
    f.setPointSize(std::max(1, m.lineFontSize));
    line_->setFont(f);
    line_->setGeometry(4, m.lineTop, m.lineWidth, m.lineHeight);
    eng_->setGeometry(w - 145 - 4, m.lineTop, 145, m.lineHeight);
    // The size is written back to the settings on every layout pass, including each resize.
    input::StoreKeyboardSize(s_.KeyboardWindowBounds, h, w);
    // Key captions: the face of the upper caption font, sized by the window.
    const QString face = s_.FontUpper.Na.isEmpty() ? QStringLiteral("Arial") : s_.FontUpper.Na;
    for (QPushButton* b : keyButtons_) {
        // Caption size depends on the window and on the caption's length, so longer captions such
        // as Shift can get a different size than letters.
        const int size = input::KeyCaptionFontSize(h, w, int(b->text().size()));
        b->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid #808080; color: black; "
                                        "font-weight: bold; font-family: '%1'; font-size: %2pt; }"
                                        "QPushButton:pressed { background: #A6CAF0; }"
                                        "QPushButton:disabled { background: #808080; }")
                             .arg(face)
                             .arg(size));
    }
}

void ScreenKeyboardDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    IzmForm();
}

void ScreenKeyboardDialog::keyPressEvent(QKeyEvent* e)
{
    // Both Return keys act as the on-screen Enter; any other key, such as Escape, gets QDialog's
    // default handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Type(kEnter);
        return;
    }
    QDialog::keyPressEvent(e);
}

void ScreenKeyboardDialog::done(int r)
{
    // The position is stored on every close, whether accepted or rejected.
    input::StoreKeyboardPosition(s_.KeyboardWindowBounds, y(), x());
    // The layout typed in now becomes InputKeyboardLayout unless it is US
    // English: with "Английская" ticked that is the keyboard's, else the
    // desktop's (the keyboard leaves the desktop's layout alone).
    const int current = eng_->isChecked() ? input::kLangUsEnglish : CurrentInputLayout();
    closingLayout_ = input::LayoutAfterClose(current, inputLayout_);
    QDialog::done(r);
}

bool ShowScreenKeyboard(QWidget* parent, QString& text, records::Settings& s, int inputLayout, int* layoutAfter)
{
    ScreenKeyboardDialog d(parent, text, s, inputLayout);
    RunPad(d);
    // layoutAfter is written even when the keyboard was cancelled.
    if (layoutAfter)
        *layoutAfter = d.LayoutAfterClosing();
    if (!d.confirmed())
        return false;
    text = d.text();
    return true;
}

namespace {

std::function<int()>& LayoutSource()
{
    // An empty source makes CurrentInputLayout read the input method's locale instead.
    static std::function<int()> source;
    return source;
}

} // namespace

void SetInputLayoutSource(std::function<int()> source)
{
    LayoutSource() = std::move(source);
}

int CurrentInputLayout()
{
    if (LayoutSource())
        return LayoutSource()();
    // Without an input method, the default QLocale is used; any language not listed maps to the US
    // English code.
    const QLocale l = QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->locale() : QLocale();
    switch (l.language()) {
    case QLocale::Russian: return 1049;
    case QLocale::Ukrainian: return 1058;
    case QLocale::Belarusian: return 1059;
    case QLocale::English: return l.territory() == QLocale::UnitedKingdom ? 2057 : input::kLangUsEnglish;
    default: return input::kLangUsEnglish;
    }
}

bool ScreenInputInUse(const records::Settings& s)
{
    // Screen input applies only when both settings flags are on.
    return s.CheckBox_IspSensor && s.CheckBox_EkranKL;
}

bool EditWithScreenKeyboard(QLineEdit* field, records::Settings& s, int inputLayout, int* layoutAfter)
{
    // Nothing opens for a null, hidden or disabled field, or when screen input is off.
    if (!field || !ScreenInputInUse(s) || !field->isVisible() || !field->isEnabled())
        return false;
    QString text = field->text();
    // The field's own text is the starting text, and the field is changed only if the keyboard was
    // confirmed.
    if (!ShowScreenKeyboard(field->window(), text, s, inputLayout, layoutAfter))
        return false;
    field->setText(text);
    return true;
}

bool EditWithPasswordPad(QLineEdit* field, const records::Settings& s)
{
    if (!field || !ScreenInputInUse(s) || !field->isVisible() || !field->isEnabled())
        return false;
    // The field's current text is passed to the pad as its preset.
    const std::optional<QString> pw = ShowPasswordPad(field->window(), field->text(), s);
    if (!pw)
        return false; // CANCEL keeps the field's text
    field->setText(*pw);
    return true;
}

QStringList ScreenKeyboardFields()
{
    // Object names of the fields that AttachScreenInput binds to the keyboard.
    return {QStringLiteral("Edit_Name_Firm"),
            QStringLiteral("Edit_Name_Zavd"),
            QStringLiteral("Edit_INN_Zavd"),
            QStringLiteral("Edit_Adr_Zavd"),
            QStringLiteral("Edit31"),
            QStringLiteral("Edit32"),
            QStringLiteral("Edit33"),
            QStringLiteral("Edit34"),
            QStringLiteral("Edit35"),
            QStringLiteral("Edit36"),
            QStringLiteral("Edit_Dob_DES"),
            QStringLiteral("Edit_FIOKientDK"),
            QStringLiteral("Edit_AdresKientDK"),
            QStringLiteral("Edit_TelKientDK"),
            QStringLiteral("Edit_EmailKientDK"),
            QStringLiteral("Edit_KodKientDK"),
            QStringLiteral("Edit_NameIgri"),
            QStringLiteral("Edit_PutEXE"),
            QStringLiteral("Edit_PutVideo"),
            QStringLiteral("Edit_PrimIgri"),
            QStringLiteral("Edit_PREDPR"),
            QStringLiteral("Edit_ZAVED"),
            QStringLiteral("Edit_INN"),
            QStringLiteral("Edit_ADR"),
            QStringLiteral("Edit_FIO")};
}

QStringList PasswordPadFields()
{
    // Object names of the fields that open the password pad instead of the keyboard.
    return {QStringLiteral("PasEdit_ParolZ"),        QStringLiteral("Password_ParolZakDen"),
            QStringLiteral("PasEdit_ParolN"),        QStringLiteral("Password_ParolZapIgr"),
            QStringLiteral("Password_ParolZakProg"), QStringLiteral("Edit_IspCvOfPar")};
}

namespace {

// An event filter that calls its callback with the line edit on each mouse-button release over it.
class ClickBinder : public QObject {
public:
    ClickBinder(QObject* parent, std::function<void(QLineEdit*)> onClick)
        : QObject(parent)
        , onClick_(std::move(onClick))
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            if (auto* field = qobject_cast<QLineEdit*>(o))
                onClick_(field);
        // The event is never consumed, so the field still handles the release itself.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(QLineEdit*)> onClick_;
};

} // namespace

// The binders are children of root and are destroyed with it; `s` is captured by reference and so
// must outlive root.
void AttachScreenInput(QWidget* root, records::Settings& s, std::function<int()> inputLayout,
                       std::function<void(int)> storeInputLayout)
{
    if (!root)
        return;
    auto* keyboard = new ClickBinder(root, [&s, inputLayout, storeInputLayout](QLineEdit* f) {
        // Without a layout getter, the keyboard opens with the Russian layout.
        const int layout = inputLayout ? inputLayout() : input::kLangRussian;
        int after = layout;
        EditWithScreenKeyboard(f, s, layout, &after);
        // The new layout is stored only when it differs from the one the keyboard opened with.
        if (storeInputLayout && after != layout)
            storeInputLayout(after);
    });
    auto* pad = new ClickBinder(root, [&s](QLineEdit* f) { EditWithPasswordPad(f, s); });
    // findChildren searches all descendants, so every field with a listed name gets the filter,
    // however deep it is nested.
    for (const QString& name : ScreenKeyboardFields())
        for (QLineEdit* f : root->findChildren<QLineEdit*>(name))
            f->installEventFilter(keyboard);
    for (const QString& name : PasswordPadFields())
        for (QLineEdit* f : root->findChildren<QLineEdit*>(name))
            f->installEventFilter(pad);
}

} // namespace kirvo::ui
