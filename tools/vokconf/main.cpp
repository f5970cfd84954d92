// vokconf: the editor's settings from the command line.
#include <langinfo.h>
#include <signal.h>

#include <clocale>
#include <cstring>
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  // A closed pipe or a file size limit becomes an error the program reports,
  // not a kill halfway through a list of files.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return vokconf::Run(args, {std::cin, std::cout, std::cerr, utf8});
}
