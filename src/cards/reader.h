#pragma once
// The card reader library: a shared library exporting
//   int UL_Request(unsigned char mode, char16_t buffer[64])
// called with mode 0 and a buffer of 64 16-bit units that the program fills
// with blanks (32) before each call; 0 means a card was read, and then the
// first 7 units hold the card's identifier. A missing library or function
// disables nothing and shows nothing: reading simply finds no card.
#include <QLibrary>
#include <QString>
#include <array>
#include <optional>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::cards {

inline constexpr int kReaderBufferUnits = 64;
inline constexpr int kReaderIdUnits = 7;
using ReaderBuffer = std::array<char16_t, kReaderBufferUnits>;

// Units 0 to 6, each in upper-case hexadecimal with at least two digits,
// one after the other.
QString ReaderBufferText(const ReaderBuffer& buffer);

// The code of a reader's text: every letter "A" to "Z" becomes its
// position from 0 ("A" -> 0, "B" -> 1, ... "K" -> 10), other characters
// stay; then everything that is not a digit is dropped.
QString CardCodeFromReader(const QString& readerText);

// The library named in kirvo.ini: a name without a folder is a file of the
// data folder; empty means none.
QString ReaderLibraryPath(const QString& setting, const QString& dataFolder);

class CardReader {
public:
    CardReader() = default;
    ~CardReader() { Unload(); }
    CardReader(const CardReader&) = delete;
    CardReader& operator=(const CardReader&) = delete;

    // Loads the library at `path` (nothing when empty or missing); true
    // when UL_Request can be called.
    bool Load(const QString& path);
    // The library is released; it leaves the process when no other reader
    // (the main window's, a card dialog's) still holds it.
    void Unload();
    bool ready() const { return request_ != nullptr; }

    // One call of UL_Request with mode 0 on a blank buffer; the card's code
    // (through ReaderBufferText and CardCodeFromReader) when a card was
    // read, else nullopt. Without the library: nullopt.
    std::optional<QString> Read();

private:
    using Request = int (*)(unsigned char mode, char16_t* buffer);
    QLibrary library_;
    Request request_ = nullptr;
    QString held_; // the file this reader counts as a user of
};

// The main window reads the reader on every tick of its one-second clock
// from the fourth on, with cards in use and RFID on, while the card dialog
// is not open and the settings show the discount card tab.
bool MainWindowPollsReader(const records::Settings& s, int clockTick, bool cardDialogOpen, bool onCardTab);

// With automatic card entry on, cards in use and RFID off, a key pressed on
// the main window moves the focus to the hidden entry field.
bool KeysGoToHiddenCardField(const records::Settings& s);

} // namespace kirvo::cards
