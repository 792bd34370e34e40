#pragma once
// The two standard dialogs through which the logic talks to the operator.
// The window side implements them; tests record what was asked.
#include <QString>
#include <QStringList>

namespace kirvo {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Notice with an OK button.
    virtual void ShowMsg(const QString& text) = 0;
    // Question with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
};

// Answers every question with a fixed answer and remembers what was shown.
class RecordingDialogs : public Dialogs {
public:
    explicit RecordingDialogs(bool answer = true)
        : answer_(answer)
    {
    }
    void ShowMsg(const QString& text) override { shown.append(text); }
    bool AskYesNo(const QString& text) override
    {
        asked.append(text);
        return answer_;
    }
    QStringList shown;
    QStringList asked;

private:
    bool answer_;
};

} // namespace kirvo
