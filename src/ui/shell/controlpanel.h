#pragma once
#include <QFrame>

class QLabel;
class QToolButton;

namespace kirvo::ui {

// The control panel PanelToolBar1: a caption row that can roll the panel up,
// and the tool bars below it.
class ControlPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit ControlPanel(QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& t);
    QWidget* body() const { return body_; }

    // The "groupbox" look (caption shown, can be rolled up, 113 pixels) or
    // the "panel" look (98 pixels, never rolled up).
    void setGroupBoxLook(bool on);
    bool groupBoxLook() const { return groupBox_; }
    void setRolledUp(bool on);
    bool rolledUp() const { return rolled_; }

signals:
    void rolledUpChanged(bool rolled);

private:
    void Relayout();
    QWidget* header_;
    QToolButton* rollButton_;
    QLabel* caption_;
    QWidget* body_;
    bool groupBox_ = false;
    bool rolled_ = false;
};

} // namespace kirvo::ui
