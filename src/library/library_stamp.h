#pragma once
// The stamp a value library file carries: a checksum of everything in the
// file after SQLite's 100-byte header, so that opening the library can tell a
// damaged file from a sound one by reading it once, instead of walking every
// b-tree with an integrity check (which costs several times as much).
//
// The build tool writes the stamp into two header fields that SQLite leaves to
// the application: `user_version` holds the checksum, `application_id` the
// file change counter the stamping itself leaves behind. A file changed after
// stamping (someone edited the library with another tool) has a larger change
// counter; it is not stamped any more and is checked the slow way.
//
// Header-only: the build tool (data/make_library.cpp) and the library's file
// source use the same code. No allocation, no I/O.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace library_stamp {

inline constexpr size_t kHeaderSize = 100;
inline constexpr size_t kChangeCounterAt = 24;
inline constexpr size_t kUserVersionAt = 60;
inline constexpr size_t kApplicationIdAt = 68;

// The big-endian 32-bit header field at `at`; 0 when the file is too short.
inline uint32_t HeaderField(std::string_view file, size_t at) {
  if (file.size() < at + 4) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// The checksum of the bytes after the header: 64-bit words mixed one by one
// (a tail shorter than a word is padded with zeros), folded to 32 bits and
// never 0, so that 0 can mean "not stamped".
inline uint32_t Checksum(std::string_view file) {
  uint64_t h = 0x243F6A8885A308D3ull;
  for (size_t at = kHeaderSize; at < file.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, file.data() + at, file.size() - at < 8 ? file.size() - at : 8);
    h ^= word;
    h = (h << 31) | (h >> 33);
    h *= 0x9E3779B97F4A7C15ull;
  }
  h ^= file.size();
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 32;
  const uint32_t folded = static_cast<uint32_t>(h);
  return folded == 0 ? 1 : folded;
}

// True when the file carries a stamp and was not changed since: its
// application id equals its change counter, and its checksum is set.
inline bool IsStamped(std::string_view file) {
  if (file.size() < kHeaderSize || file.compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0)
    return false;
  const uint32_t id = HeaderField(file, kApplicationIdAt);
  return id != 0 && id == HeaderField(file, kChangeCounterAt) &&
         HeaderField(file, kUserVersionAt) != 0;
}

// True when a stamped file's content is what it was stamped with.
inline bool StampHolds(std::string_view file) {
  return Checksum(file) == HeaderField(file, kUserVersionAt);
}

}  // namespace library_stamp
