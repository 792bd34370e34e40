/*
 * Puts a line edit outside the visible area of the main window and filters the whole application's
 * key presses. A printable press aimed at that window is redirected only while
 * cards::KeysGoToHiddenCardField holds and any given visitorScreen check agrees: the field takes
 * the focus, a copy of the event is sent to it, and the original is consumed.
 */
#include "ui/cards/hiddencardfield.h"

#include "cards/reader.h"
#include "records/settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kirvo::ui {

HiddenCardField::HiddenCardField(QWidget* window, const records::Settings& s, std::function<bool()> visitorScreen)
    : QObject(window)
    , window_(window)
    , s_(s)
    , visitorScreen_(std::move(visitorScreen))
{
    field_ = new QLineEdit(window);
    field_->setObjectName(QStringLiteral("Edit_VvodDK"));
    // Outside the visible area: it takes keys but shows nothing.
    field_->setGeometry(-1000, -1000, 120, 21);
    field_->setFocusPolicy(Qt::StrongFocus);
    // Filtering the application rather than the window sees presses on every child widget; presses
    // aimed at the field itself pass untouched, so the forwarded copy is not caught again.
    qApp->installEventFilter(this);
}

void HiddenCardField::TakeFocus()
{
    if (cards::KeysGoToHiddenCardField(s_))
        field_->setFocus(Qt::OtherFocusReason);
}

bool HiddenCardField::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || watched == field_)
        return QObject::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_ || !cards::KeysGoToHiddenCardField(s_) || (visitorScreen_ && !visitorScreen_()))
        return QObject::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys without printable text, such as arrows, Enter or bare modifiers, stay with their own
    // widget.
    if (k->text().isEmpty() || !k->text().at(0).isPrint())
        return QObject::eventFilter(watched, e);
    // The key goes to the field with the focus, so a typed code arrives
    // whole.
    field_->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
    QCoreApplication::sendEvent(field_, &copy);
    return true;
}

} // namespace kirvo::ui
