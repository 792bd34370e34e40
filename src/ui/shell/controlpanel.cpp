/*
 * Builds a framed panel with a header row (roll button and bold caption) above a body widget that
 * callers fill. Two flags, the group box look and the rolled-up state, are set by setGroupBoxLook
 * and setRolledUp, and both hand over to Relayout. Relayout derives the header's visibility, the
 * arrow, the body's visibility and the fixed height from those flags. Leaving the group box look
 * clears the rolled state, so the plain panel look is never rolled up.
 */
#include "ui/shell/controlpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

// Heights of the panel in its two looks.
constexpr int kGroupBoxHeight = 113;
constexpr int kPanelHeight = 98;

} // namespace

ControlPanel::ControlPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelToolBar1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(0);
    header_ = new QWidget(this);
    auto* h = new QHBoxLayout(header_);
    h->setContentsMargins(0, 0, 0, 0);
    rollButton_ = new QToolButton(header_);
    rollButton_->setObjectName(QStringLiteral("PanelToolBar1Roll"));
    rollButton_->setAutoRaise(true);
    rollButton_->setArrowType(Qt::UpArrow);
    caption_ = new QLabel(QStringLiteral("Панель управления"), header_);
    QFont f = caption_->font();
    f.setBold(true);
    caption_->setFont(f);
    h->addWidget(rollButton_);
    h->addWidget(caption_);
    h->addStretch(1);
    body_ = new QWidget(this);
    v->addWidget(header_);
    v->addWidget(body_, 1);
    // The button only toggles the state; in the panel look the header is hidden, so the button
    // cannot be reached.
    connect(rollButton_, &QToolButton::clicked, this, [this] { setRolledUp(!rolled_); });
    // Runs last because Relayout touches the header, the button and the body, so all of them must
    // exist; the panel starts in the plain look at 98 pixels.
    setGroupBoxLook(false);
}

QString ControlPanel::title() const
{
    return caption_->text();
}

void ControlPanel::setTitle(const QString& t)
{
    caption_->setText(t);
}

void ControlPanel::setGroupBoxLook(bool on)
{
    groupBox_ = on;
    // Cleared here without emitting rolledUpChanged, unlike setRolledUp.
    if (!on)
        rolled_ = false;
    setFrameShape(on ? QFrame::Box : QFrame::StyledPanel);
    setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
    Relayout();
}

void ControlPanel::setRolledUp(bool on)
{
    // Only the group box look can be rolled up.
    on = on && groupBox_;
    // Compared after clamping, so asking to roll up in the panel look while already unrolled emits
    // nothing.
    const bool changed = on != rolled_;
    rolled_ = on;
    Relayout();
    if (changed)
        emit rolledUpChanged(rolled_);
}

void ControlPanel::Relayout()
{
    header_->setVisible(groupBox_);
    rollButton_->setArrowType(rolled_ ? Qt::DownArrow : Qt::UpArrow);
    body_->setVisible(!rolled_);
    // Rolled up, only the header is left plus 6 pixels of frame (a header hint of 24 gives 30);
    // otherwise the look alone picks 113 or 98.
    const int h = rolled_ ? header_->sizeHint().height() + 6 : (groupBox_ ? kGroupBoxHeight : kPanelHeight);
    setFixedHeight(h);
    update();
}

} // namespace kirvo::ui
