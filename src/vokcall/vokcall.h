// What vokcall's parts share: its options, the image, and the words it
// refuses with.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "config/config_record.h"

namespace vokcall {

inline constexpr int BadCommandLine = 2;
// Ample room for a record at any address's low 20 bits; a typing slip does
// not fill /dev/shm.
inline constexpr uint64_t MaxImageSize = uint64_t{16} * 1024 * 1024;
inline constexpr uint64_t DefaultImageSize = uint64_t{64} * 1024;

inline constexpr const char* Self = "vokcall";

struct Options {
  std::string Setup, ImagePath, Record, Address, SizeText;
  std::optional<uint64_t> Size;
  bool Existing = false, Keep = false;
  // The address as the setup will read it, and where the record ends.
  uint32_t Offset = 0;
  uint64_t End = 0;
  // The bytes to put in; none: an existing image's own.
  std::optional<config::ConfigRecord> PutIn;
};

struct Image {
  std::string Path;
  int Fd = -1;
  bool Made = false;  // by us: removed at the end unless kept
  uint64_t Length = 0;
  // A named image lives in a directory reached once (run as root, through
  // no other user's link), where it is made, opened and removed by its
  // last name; a made-up one by its whole name.
  int Directory = AT_FDCWD;
  std::string Name;
};

// Names from the command line, shown without their control characters.
std::string Shown(const std::string& name);
// Refused in words on standard error, with the code for a bad command line.
int Refuse(const std::string& why);

// The image (image.cpp). 0 when the image made was removed, else the errno
// of why not (EEXIST: its name leads elsewhere now).
int RemoveImage(const Image& image);
// 0 while the image's name leads to the image held, else the errno of why
// not (EEXIST: it leads elsewhere now).
int NameLeadsToImage(const Image& image);
// The record as the image holds it; none when the image no longer reaches
// its end.
std::optional<config::ConfigRecord> ReadRecord(const Image& image, uint32_t offset);
// Ends the run for an image that cannot be made or used: the one we made
// removed, the reason (or errno's words) after its name.
int GiveUp(const Image& image, const std::string& why);
// The image made or opened, of its length, with the record put in; the
// record it then holds in `before`. 0, or the exit code of the failure.
int PrepareImage(const Options& o, Image& image, config::ConfigRecord& before);

// The setup's run (setup_call.cpp). From InstallPassOn on, a signal that
// would end us is remembered, so that an image made is not left behind.
void InstallPassOn();
// Starts the setup on the image in our terminal, passes signals on to it
// while it runs, and waits for it: false when it could not be started
// (`code` our exit code then); else `code` is its exit code, or 128 + N
// when signal N ended it.
bool RunSetup(const Options& o, const Image& image, int& code);

}  // namespace vokcall
