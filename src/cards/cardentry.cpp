/*
 * Holds the state of the card entry dialog and changes it as a window reports field edits, button
 * presses, reader polls and timer ticks. Enter_DK is the centre. It takes the digits of the code
 * field into the order record. It then looks the card up, through the CardDatabase in server mode
 * or in the in-memory holder list, and fills the order, the shown fields and the photo. In staff
 * use it then matches the code against the stored passwords and the staff list. Close ends the
 * dialog once, so later confirms, reader polls and timer firings change nothing.
 */
#include "cards/cardentry.h"

#include "app/digits.h"
#include "cards/carddb.h"
#include "cards/reader.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"

#include <QDir>
#include <QFileInfo>

namespace kirvo::cards {

namespace {

constexpr int kTextTitlePayment = 472; // "Ввод кода Дисконтной Карты"
constexpr int kTextTitleStaff = 478;   // "Идентификация персонала"
constexpr int kTextCashClosing = 19;   // "Закрытие Кассы"
constexpr int kTextSettings = 97;      // "Настройки"
constexpr int kTextGameStart = 1360;   // "Запуск игры"
constexpr int kTextCloseProgram = 475; // "Закрытие программы"

} // namespace

// The dialog's look is fixed here from the settings. With the typing ban (CheckBox_ZaprVdDK),
// kUseOther hides the OK button. Staff use locks the holder fields. A payment with cards off
// disables the code field, so Enter_DK then leaves enteredCode_, order_.Kod and entryCount_
// untouched.
CardEntry::CardEntry(const records::Settings& s, int use, QList<records::AListKlSkid>& holders,
                     records::AListOplIIgri& order, Dialogs& dialogs, CardEntryEnv env)
    : s_(s)
    , use_(use)
    , holders_(holders)
    , order_(order)
    , dialogs_(dialogs)
    , env_(std::move(env))
{
    cardsInUse_ = s.CheckBox_IspDK != 0;
    rfid_ = s.Check_IspRFID != 0;
    if (s.CheckBox_ZaprVdDK && use == kUseOther)
        okVisible_ = false;
    if (use == kUseStaff) {
        title_ = GetTextN(kTextTitleStaff);
        readOnly_ = true;
    } else {
        title_ = GetTextN(kTextTitlePayment);
        if (!cardsInUse_ && use == kUsePayment)
            codeEnabled_ = false;
    }
}

QStringList CardEntry::Labels() const
{
    // Each pair is a text number and the longest length GetTextMax accepts. The break means an
    // overlong percent caption (61, 20) also leaves the advance, OK and cancel captions unset.
    const std::pair<int, int> labels[] = {{448, 20}, {444, 20}, {446, 20}, {61, 20}, {1083, 25}, {261, 12}, {262, 12}};
    QStringList out;
    for (const auto& [n, max] : labels) {
        const QString t = GetTextMax(n, max, dialogs_);
        if (t.isEmpty())
            break;
        out.append(t);
    }
    return out;
}

QString CardEntry::CodeChanged(const QString& text)
{
    codeText_ = text;
    // Typing "7" empties the field at once, while a reader delivering "123456" stays.
    if (s_.CheckBox_ZaprVdDK && codeText_.size() < 3) {
        // Typing is forbidden: only a code that arrives whole survives.
        codeText_.clear();
        return codeText_;
    }
    // With automatic entry (CheckBox_AutEntrDK) only digits count: "ab12" does not start the
    // lookup, "a123" does.
    if (DigitsOnly(codeText_).size() > 2 && s_.CheckBox_AutEntrDK)
        Enter_DK();
    return codeText_;
}

void CardEntry::Enter_DK()
{
    if (codeEnabled_) {
        enteredCode_ = DigitsOnly(codeText_);
        order_.Kod = enteredCode_;
        ++entryCount_;
    }
    if (use_ == kUseLookup || use_ == kUsePayment || use_ == kUseOther) {
        // The visitor's name and phone as typed, until a holder fills them.
        if (!readOnly_) {
            order_.FIO = money::CleanText(nameText_);
            order_.Tel = money::CleanText(phoneText_);
        }
    }
    // With cards in use, an enabled but empty code stops here, before any search, staff match or
    // countdown. The dialog stays open.
    if (cardsInUse_ && enteredCode_.isEmpty() && codeEnabled_) {
        confirmed_ = false;
        return;
    }
    // An empty code matches no card (the shared table may hold rows
    // without a code).
    if (cardsInUse_ && !enteredCode_.isEmpty()) {
        if (s_.DbMode == db::kDbServer)
            LookUpOnServer();
        else
            LookUpInRegister();
    }
    if (use_ == kUseStaff) {
        IdentifyStaff();
        // Staff identification skips the countdown and arms a one-second automatic close, which
        // AutoCloseFired ends as confirmed.
        autoCloseMs_ = 1000;
        return;
    }
    // The countdown is armed only once, so a later lookup neither restarts it nor changes the
    // interval. A setting of 0 or less still gives 1 second. A setting of 5 gives 5000 ms and a
    // title such as "Name - 5"; without a holder the name part is empty.
    if (s_.CheckBox_ZakrDanDK && !countdownRunning_) {
        const int seconds = std::max<int>(1, s_.SpinEdit_ZakrDanSekDK);
        autoCloseMs_ = seconds * 1000;
        secondsLeft_ = seconds;
        countdownRunning_ = true;
        title_ = order_.FIO + QStringLiteral(" - ") + QString::number(secondsLeft_);
    }
}

void CardEntry::LookUpOnServer()
{
    // A missing link, a failed connection or query, or no matching row leaves the order and the
    // fields as they were.
    if (!env_.db || !env_.db->EnsureConnection())
        return;
    const auto found = env_.db->FindCardByCode(enteredCode_);
    if (!found.ok || !found.value)
        return;
    const db::KlSkidRow& row = *found.value;
    order_.IDKL = row.ID;
    // IDKL is stored even for a row with ID 0 or below, but such a row fills nothing else.
    if (row.ID <= 0)
        return;
    order_.FIO = row.FIO;
    order_.Tel = row.TEL;
    order_.Email = row.EMAIL;
    // The percent is clamped before narrowing to uint8_t: 150 becomes 100 and -5 becomes 0.
    order_.Skidka = uint8_t(std::clamp(row.SKIDKA, 0, 100));
    order_.Avans = row.AVANS;
    nameText_ = row.FIO;
    phoneText_ = row.TEL;
    readOnly_ = true;
    amountsShown_ = true;
    percentShown_ = order_.Skidka;
    advanceShown_ = order_.Avans;
    photo_ = {};
    // A photo name shorter than 5 characters counts as none. With CheckBox_FotoBD the blob from
    // the row is used. Otherwise the name is resolved in the photo folder and kept only when the
    // file exists.
    if (row.FOTO.size() >= 5) {
        if (s_.CheckBox_FotoBD) {
            photo_.blob = row.FOTOB;
        } else {
            const QString file = QDir(env_.photoFolder).filePath(row.FOTO);
            if (QFileInfo(file).isFile())
                photo_.file = file;
        }
    }
    // With Check_RabAntiKafe, the percent of the holder's active visit in the sibling program
    // replaces the card's percent. This needs a visit row with a positive ID. The advance stays as
    // read.
    if (s_.Check_RabAntiKafe) {
        const auto visit = env_.db->ActiveVisit(order_.IDKL);
        if (visit.ok && visit.value && visit.value->ID > 0) {
            order_.Skidka = uint8_t(std::clamp(visit.value->SKIDKA, 0, 100));
            percentShown_ = order_.Skidka;
        }
    }
}

void CardEntry::LookUpInRegister()
{
    // The first holder with the exact code wins; no match changes nothing. The order always gets
    // the holder's data, but the shown name, phone and photo change only with CheckBox_PokDanDK.
    for (const records::AListKlSkid& k : holders_) {
        if (k.Kod != enteredCode_)
            continue;
        if (s_.CheckBox_PokDanDK) {
            nameText_ = k.FIO;
            phoneText_ = k.Tel;
            photo_ = {};
            if (k.Foto.size() >= 5) {
                const QString file = QDir(env_.photoFolder).filePath(k.Foto);
                if (QFileInfo(file).isFile())
                    photo_.file = file;
            }
        }
        order_.IDKL = k.ID;
        order_.FIO = money::CleanText(k.FIO);
        order_.Tel = money::CleanText(k.Tel);
        order_.Email = k.Email;
        order_.Skidka = k.Skidka;
        order_.Avans = k.Avans;
        readOnly_ = true;
        amountsShown_ = true;
        percentShown_ = k.Skidka;
        advanceShown_ = k.Avans;
        return;
    }
}

void CardEntry::IdentifyStaff()
{
    const QString code = enteredCode_;
    if (code.isEmpty())
        return;
    // Every test runs, so the last match wins. A staff list entry overrides the four passwords,
    // and Password_ParolZakProg overrides the three before it. Passwords are compared by their
    // digits, so "12-34" matches code 1234.
    auto is = [&code](const QString& password) { return DigitsOnly(password) == code; };
    if (is(s_.PasEdit_ParolZ))
        nameText_ = GetTextN(kTextCashClosing);
    if (is(s_.PasEdit_ParolN))
        nameText_ = GetTextN(kTextSettings);
    if (is(s_.Password_ParolZapIgr))
        nameText_ = GetTextN(kTextGameStart);
    if (is(s_.Password_ParolZakProg))
        nameText_ = GetTextN(kTextCloseProgram);
    for (const records::AListAdm& a : s_.StaffList)
        if (is(a.Parol))
            nameText_ = a.Naim;
}

void CardEntry::Close(bool confirmed)
{
    // A second call keeps the first outcome, for example the auto-close timer firing after Cancel.
    // An unconfirmed close also drops the code.
    if (closed_)
        return;
    closed_ = true;
    confirmed_ = confirmed;
    autoCloseMs_ = 0;
    countdownRunning_ = false;
    if (!confirmed_)
        enteredCode_.clear();
}

void CardEntry::Confirm()
{
    // While OK is hidden, the Enter key does nothing as well. The lookup runs again here, so a
    // code typed without automatic entry is looked up only now.
    if (!okVisible_ || closed_)
        return;
    Enter_DK();
    bool ok = true;
    if (cardsInUse_ && enteredCode_.isEmpty() && codeEnabled_)
        ok = false;
    Close(ok);
}

void CardEntry::EnterKey()
{
    if (!env_.touchKeyboard)
        Confirm();
}

void CardEntry::Cancel()
{
    enteredCode_.clear();
    Close(false);
}

bool CardEntry::ReaderTick(CardReader& reader)
{
    // A code read from the reader goes through CodeChanged, so the typing ban and automatic entry
    // apply as they do for typed text.
    if (closed_ || !cardsInUse_ || !rfid_)
        return false;
    const std::optional<QString> code = reader.Read();
    if (!code)
        return false;
    CodeChanged(*code);
    return true;
}

void CardEntry::CountdownTick()
{
    if (!countdownRunning_ || closed_)
        return;
    // The count stops at 0. Closing is left to the separate auto-close timer.
    if (secondsLeft_ > 0)
        --secondsLeft_;
    title_ = order_.FIO + QStringLiteral(" - ") + QString::number(secondsLeft_);
}

void CardEntry::AutoCloseFired()
{
    // Only an armed dialog that is still open closes here, and always as confirmed.
    if (autoCloseMs_ > 0 && !closed_)
        Close(true);
}

} // namespace kirvo::cards
