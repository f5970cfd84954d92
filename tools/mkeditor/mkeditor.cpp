// Writes a made-up editor program file: filler with the compiled-in record
// inside its last 450 bytes.
//   voksetup-mkeditor FILE [SIZE [OFFSET-IN-TAIL]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testdata.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf(
        "usage: %s FILE [SIZE [OFFSET-IN-TAIL]]\n"
        "Writes a made-up editor program file of SIZE bytes (default 4096) with the\n"
        "factory record at OFFSET (default 200) of its last 450 bytes.\n"
        "A file named --help or --version is written as ./--help or ./--version.\n",
        argv[0]);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("voksetup-mkeditor " VOK_VERSION "\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE [SIZE [OFFSET-IN-TAIL]]\n", argv[0]);
    return 2;
  }
  const size_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 4096;
  const size_t offset = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200;
  if (size < store::TailSize || offset + config::RecordSize > store::TailSize) {
    std::fprintf(stderr, "%s: SIZE must be at least 450 and OFFSET at most 313\n", argv[0]);
    return 2;
  }
  if (!testdata::WriteFile(argv[1], testdata::EditorFileWithRecord(size, offset))) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
