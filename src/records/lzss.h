#pragma once
// LZSS codec of the record files: a bit stream with a 10-byte header
// ("LZSS", the plain size, W and L), literals and (distance, length) matches
// found by a hash-chain search with one step of look-ahead.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace kirvo::lzss {

// Compresses `size` bytes at `level` (1..4, any other value is the small
// window). Returns 0 and fills `out` with the whole stream, or 1 when there is
// no usable stream: input shorter than 32 bytes or data that do not compress.
int Compress(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out, uint32_t level);

// A valid stream made of literals only (header, one literal token per byte,
// end padding). Any decoder of the format reads it; the record files use it
// where Compress gives no stream, so what is saved is what is read back.
std::vector<uint8_t> LiteralStream(const uint8_t* data, uint32_t size);

// Level 4 stream, or the literal stream when Compress gives none.
QByteArray EncodeForFile(const QByteArray& image);

// Reads the declared plain size. False when the stream is shorter than its
// header.
bool GetUncompressedSize(const uint8_t* stream, size_t streamSize, uint32_t& plainSize);

// Decodes the whole stream into `out` (exactly the declared size). False for a
// damaged stream: the input ends before the declared size is filled, or a
// match reaches before the start of the output. Never reads or writes out of
// bounds.
bool Uncompress(const uint8_t* stream, size_t streamSize, std::vector<uint8_t>& out);

// Convenience for files: false on a damaged or truncated stream.
bool DecodeFile(const QByteArray& stream, QByteArray& image);

} // namespace kirvo::lzss
