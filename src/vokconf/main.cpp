// vokconf: the editor's settings from the command line.
#include <fcntl.h>
#include <signal.h>

#include <clocale>
#include <iostream>

#include "commands.h"
#include "text/text.h"

// A standard descriptor left closed would go to the next file opened, and
// the output into an editor file. Each closed one gets /dev/null opened the
// other way round, so that using it fails as using a closed one does.
bool HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    if (open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY) != fd) return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (!HoldClosedStandardDescriptors()) return vokconf::exit_code::OutputFailed;
  // A closed pipe or a file size limit becomes an error the program reports,
  // not a kill halfway through a list of files.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = text::Utf8Locale();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return vokconf::Run(args, {std::cin, std::cout, std::cerr, utf8});
}
