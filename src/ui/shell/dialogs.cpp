/*
 * Gives message boxes, sounds and the manual a common path. A replaceable runner and sound player
 * live in function-local statics; RunMessageBox and PlaySystemSound use them when set and fall
 * back to a modal exec and the application bell. WindowDialogs builds the notice and question
 * boxes (sound, framed text, table caption, language button texts) and passes them through
 * RunMessageBox. One Qt translator at a time is kept in statics of InstallQtTranslation.
 * ShowManual first tries a document handler and only then opens a browser dialog of its own.
 */
#include "ui/shell/dialogs.h"

#include "app/startup.h"
#include "i18n/texts.h"
#include "records/settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

// Built on first use and empty until SetMessageBoxRunner fills it.
MessageBoxRunner& Runner()
{
    static MessageBoxRunner r;
    return r;
}

std::function<void(SystemSound)>& Player()
{
    static std::function<void(SystemSound)> p;
    return p;
}

QString Caption()
{
    // Text 15 of the current table, with the built-in caption when the table has none.
    const QString c = GetTextN(15);
    return c.isEmpty() ? QStringLiteral("Внимание") : c;
}

// Dialogs stay above the main window when it stays on top.
void KeepOnTop(QMessageBox& box, QWidget* parent)
{
    // Looks at the parent's top-level window; with a null parent the flags stay as they are.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

void SetMessageBoxRunner(MessageBoxRunner runner)
{
    Runner() = std::move(runner);
}

int RunMessageBox(QMessageBox& box)
{
    // A set runner decides the result alone and the box is never shown.
    if (Runner())
        return Runner()(box);
    box.exec();
    // When the box is left with Esc, clickedButton is the escape button, so Notice yields Ok and
    // Question yields No.
    return box.standardButton(box.clickedButton());
}

void SetSoundPlayer(std::function<void(SystemSound)> player)
{
    Player() = std::move(player);
}

void PlaySystemSound(SystemSound s)
{
    // A set player replaces the bell entirely.
    if (Player()) {
        Player()(s);
        return;
    }
    // The desktop gives one bell for every kind of system sound.
    QApplication::beep();
}

void BeepIfSound(const records::Settings& s)
{
    // Any nonzero IspolZvuk plays the Information sound.
    if (s.IspolZvuk)
        PlaySystemSound(SystemSound::Information);
}

WindowDialogs::WindowDialogs(QWidget* parent, const records::Settings* settings)
    : parent_(parent)
    , settings_(settings)
{
}

void WindowDialogs::Sound(bool warning)
{
    // With null settings no sound plays.
    if (settings_ && settings_->IspolZvuk)
        PlaySystemSound(warning ? SystemSound::Warning : SystemSound::Information);
}

void WindowDialogs::Notice(const QString& text, bool warning)
{
    // The sound comes before the box is built, so it is heard as the box opens.
    Sound(warning);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, Caption(), app::FramedMessage(text),
                    QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("ShowMsg"));
    box.button(QMessageBox::Ok)->setText(CurrentDialogKit().ok);
    KeepOnTop(box, parent_);
    box.setEscapeButton(QMessageBox::Ok);
    RunMessageBox(box);
}

bool WindowDialogs::Question(const QString& text, bool warning)
{
    Sound(warning);
    QMessageBox box(QMessageBox::Question, Caption(), app::FramedMessage(text), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setObjectName(QStringLiteral("AskYesNo"));
    const DialogKitStrings kit = CurrentDialogKit();
    box.button(QMessageBox::Yes)->setText(kit.yes);
    box.button(QMessageBox::No)->setText(kit.no);
    // Esc or closing the box counts as No; only Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    KeepOnTop(box, parent_);
    return RunMessageBox(box) == QMessageBox::Yes;
}

bool InstallQtTranslation(const QString& name, const QString& folder)
{
    // Process-wide: at most one translator of this function is installed at any time.
    static QTranslator* current = nullptr;
    static QString currentName;
    // The same name again returns true at once, even when another folder is given.
    if (current && name == currentName)
        return true;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    // Cleared before loading, so a failed load leaves no translator and no name, and a later call
    // with the same name tries again.
    currentName.clear();
    if (name.isEmpty())
        return true;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Parented to qApp, but deleted here when it fails to load or is replaced.
    auto* t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qt_") + name, from)) {
        qWarning("kirvo: Qt's translation \"qt_%s\" is not in %s; its dialogs stay in English", qPrintable(name),
                 qPrintable(from));
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    current = t;
    currentName = name;
    return true;
}

bool FollowInterfaceLanguage()
{
    return InstallQtTranslation(QtTranslationName(CurrentInterfaceLanguage()));
}

bool OpenWithDesktopHandler(const QString& path)
{
    // xdg-open hands a document on to the desktop's program for its type and
    // says nothing when there is none; ask first whether there is one.
    const QString mime = QStringLiteral("text/html");
    // Without xdg-mime the answer is false, and ShowManual falls back to its own window.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), mime});
    // Two seconds for the query; on timeout the process is killed and given half a second to end.
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        return false;
    }
    // A nonzero exit or blank output means there is no default program for text/html.
    if (p.exitCode() != 0 || p.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

HelpShown ShowManual(QWidget* parent, const QString& path, Dialogs& dialogs, const DocumentHandler& handler,
                     QDialog** window)
{
    // Set to null first, so the caller gets null for Missing and Handler.
    if (window)
        *window = nullptr;
    if (!QFileInfo(path).isFile()) {
        // "Не могу открыть файл данных." and the file looked for.
        QString t = GetTextN(68);
        if (t.isEmpty())
            t = QStringLiteral("Не могу открыть файл данных.");
        dialogs.ShowMsg(t + QLatin1Char('\n') + QDir::toNativeSeparators(path));
        return HelpShown::Missing;
    }
    // True from the handler returns Handler and no window is made.
    if ((handler ? handler : DocumentHandler(OpenWithDesktopHandler))(path))
        return HelpShown::Handler;
    // No program for it on this station: the program shows the manual itself.
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("HelpWindow"));
    // Deleted when closed, so the pointer handed back through `window` is valid only while the
    // dialog is open.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dlg->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* v = new QVBoxLayout(dlg);
    auto* text = new QTextBrowser(dlg);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setOpenExternalLinks(false);
    text->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    v->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dlg);
    // The single Close button shows the kit's OK text and emits rejected, which the next
    // connection routes to reject.
    buttons->button(QDialogButtonBox::Close)->setText(CurrentDialogKit().ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    v->addWidget(buttons);
    // Read after setSource, so it is the loaded document's own title.
    const QString title = text->documentTitle();
    dlg->setWindowTitle(title.isEmpty() ? QString::fromLatin1(app::kProgramTitle) : title);
    QSize size(900, 680);
    // With an available area of 1366x728, the bound is 1326x668 and the window gets 900x668.
    if (const QScreen* scr = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(scr->availableGeometry().size() - QSize(40, 60));
    dlg->resize(size);
    // open() shows the dialog window-modal and returns at once.
    dlg->open();
    if (window)
        *window = dlg;
    return HelpShown::Window;
}

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    KeepOnTop(box, parent);
    RunMessageBox(box);
}

void ShowPlainMessage(const QString& text)
{
    // No parent, so the box takes the default position; there is no language kit, framing or
    // sound.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(app::kProgramTitle), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("PlainMessage"));
    RunMessageBox(box);
}

} // namespace kirvo::ui
