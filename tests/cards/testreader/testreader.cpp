// A card reader library for the tests: UL_Request as the program calls it,
// delivering the card the test set with TestReader_SetNextCard once, and
// recording how it was called.
#include <cstdint>

namespace {

char16_t nextCard[7];
bool cardWaiting = false;
int lastMode = -1;
bool lastBufferBlank = false;
int calls = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) int UL_Request(unsigned char mode, char16_t* buffer)
{
    ++calls;
    lastMode = mode;
    lastBufferBlank = true;
    for (int i = 0; i < 64; ++i)
        if (buffer[i] != u' ')
            lastBufferBlank = false;
    if (!cardWaiting)
        return 1;
    for (int i = 0; i < 7; ++i)
        buffer[i] = nextCard[i];
    cardWaiting = false;
    return 0;
}

// The next request reads a card whose identifier is these 7 units.
__attribute__((visibility("default"))) void TestReader_SetNextCard(const char16_t* units)
{
    for (int i = 0; i < 7; ++i)
        nextCard[i] = units[i];
    cardWaiting = true;
}

// How the last request was made: its mode, and 1 when every one of the 64
// units was a blank on entry.
__attribute__((visibility("default"))) int TestReader_LastMode()
{
    return lastMode;
}
__attribute__((visibility("default"))) int TestReader_LastBufferBlank()
{
    return lastBufferBlank ? 1 : 0;
}
__attribute__((visibility("default"))) int TestReader_Calls()
{
    return calls;
}
}
