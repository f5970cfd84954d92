// vokconf: the editor's settings from the command line.
#include <poll.h>
#include <signal.h>

#include <clocale>
#include <iostream>

#include "commands.h"
#include "store/file_services.h"
#include "text/text.h"

// A pipe whose reading end is closed polls as an error on its writing end;
// a full disk or a broken device does not.
bool StandardOutputReaderGone() {
  pollfd p{1, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

int main(int argc, char** argv) {
  if (!store::HoldClosedStandardDescriptors()) return vokconf::exit_code::OutputFailed;
  // A closed pipe or a file size limit becomes an error the program reports,
  // not a kill halfway through a list of files that it changes.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = text::Utf8Locale();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = vokconf::Run(args, {std::cin, std::cout, std::cerr, utf8, StandardOutputReaderGone});
  if (code == vokconf::exit_code::ReaderGone) {
    // A command that only reads ends as other readers of a pipe do, so that
    // the shell and the caller see the same as for them.
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
  }
  return code;
}
